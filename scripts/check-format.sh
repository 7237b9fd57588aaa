#!/usr/bin/env bash
# Checks that every C++ source is formatted as .clang-format says, without changing any; lists
# the files that are not. Skipped, with a line saying so, when clang-format is not installed.
# To format a file: clang-format-14 -i FILE
set -euo pipefail
cd "$(dirname "$0")/.."

# The sources are formatted with clang-format 14; another version may lay out a few lines
# differently, so it is used only when 14 is not there.
format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
    echo "format: skipped, clang-format is not installed (scripts/setup.sh --test installs it)"
    exit 0
fi

mapfile -t files < <(find src app tests bench python r -name '*.cpp' -o -name '*.h' | sort)
# One clang-format process for each core, each over its share of the files (a process a file spent
# most of the time starting up); each violation is reported as FILE:LINE:COLUMN: error: ...
cores=$(nproc)
report=$(printf '%s\0' "${files[@]}" |
    xargs -0 -P "$cores" -n $(((${#files[@]} + cores - 1) / cores)) "$format" --dry-run --Werror 2>&1 >/dev/null) &&
    status=0 || status=$?
mapfile -t failed < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$report" | sort -u)
if [ ${#failed[@]} -gt 0 ]; then
    echo "format: ${#failed[@]} of ${#files[@]} files are not formatted as .clang-format says (run $format -i on them):" >&2
    printf '  %s\n' "${failed[@]}" >&2
    exit 1
fi
if [ "$status" != 0 ]; then
    echo "format: $format failed:" >&2
    echo "$report" >&2
    exit 1
fi
echo "format: ${#files[@]} files formatted as .clang-format says"
