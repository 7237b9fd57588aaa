#!/usr/bin/env bash
# Builds the libFuzzer harnesses (preset fuzz, build-fuzz/) and runs each for a bounded time,
# one after another on one core. A finding stops the script with the harness's report and the
# input that caused it, saved under build-fuzz/findings/.
#
#   scripts/fuzz.sh                    every harness, 30 s each (what ./test.sh runs)
#   scripts/fuzz.sh 3600 differential  one harness for an hour
#   FUZZ_FLAGS=-jobs=1 scripts/fuzz.sh ...   more libFuzzer flags
#
# New inputs that reach new code are kept in build-fuzz/corpus/<harness>/, so a later run goes
# on from there; the seeds in tests/fuzz/corpus/ are read every time.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
shift || true
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=(datafile differential report yearcount seriesreader)

if ! command -v clang++-14 >/dev/null; then
    echo "fuzz: skipped, clang++-14 is not installed (scripts/setup.sh --test installs it)"
    exit 0
fi

cmake --preset fuzz >/dev/null
# Only the harnesses asked for, named here so that a new harness needs no change to the preset.
cmake --build --preset fuzz -j "$(nproc)" --target "${harnesses[@]/#/fuzz_}" >/dev/null

mkdir -p build-fuzz/findings build-fuzz/logs
status=0
for harness in "${harnesses[@]}"; do
    binary=build-fuzz/tests/fuzz/fuzz_$harness
    [ -x "$binary" ] || { echo "fuzz: no harness named $harness" >&2; exit 2; }
    case $harness in
        yearcount) seeds=tests/fuzz/corpus/yearcount; limits=(-max_len=512) ;;
        # Three option bytes, then a dated file or a table.
        seriesreader) seeds=tests/fuzz/corpus/seriesreader; limits=(-max_len=16387 -dict=tests/fuzz/series.dict) ;;
        *) seeds=tests/fuzz/corpus/datafile; limits=(-max_len=16384 -dict=tests/fuzz/datafile.dict) ;;
    esac
    corpus=build-fuzz/corpus/$harness
    log=build-fuzz/logs/$harness.log
    mkdir -p "$corpus"
    # shellcheck disable=SC2086
    if "$binary" "$corpus" "$seeds" "${limits[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$harness-" ${FUZZ_FLAGS:-} >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
        echo "fuzz: $harness: ${runs:-?} runs in ${seconds} s (${rate:-?}/s), no finding"
    else
        echo "fuzz: $harness FOUND A FAULT; its report (whole log: $log):" >&2
        grep -v '^#' "$log" | tail -40 >&2
        status=1
    fi
done
exit $status
