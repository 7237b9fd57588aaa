#!/usr/bin/env bash
# Installs what is missing, builds, and shows the report of the sample data.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)"
exec build/app/gini-report/gini-report data/airpassengers.csv
