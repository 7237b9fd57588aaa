#!/usr/bin/env bash
# Installs what is missing, builds, and starts the Gini Coefficient window.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    cat >&2 <<'MESSAGE'
run.sh: there is no display to open the Gini Coefficient window on (neither DISPLAY nor
WAYLAND_DISPLAY is set). Either start the window on a virtual display
(apt-get install xvfb):

    xvfb-run -a -s "-screen 0 1280x1024x24" build/app/gini-coefficient/gini-coefficient

or print the same report screens for a data file in the terminal:

    build/app/gini-report/gini-report data/airpassengers.csv

MESSAGE
    exit 1
fi
# The chooser's lists start in the current directory: start where the sample data is.
cd data
exec ../build/app/gini-coefficient/gini-coefficient
