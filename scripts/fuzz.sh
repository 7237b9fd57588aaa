#!/usr/bin/env bash
# Runs the libFuzzer harnesses of the asan tree (preset asan, build-asan/; built here if needed)
# each for a bounded time, as many at once as there are cores. A finding fails the script with the
# harness's report and the input that caused it, saved under build-asan/fuzz/findings/.
#
#   scripts/fuzz.sh                    every harness, 30 s each (what ./test.sh runs)
#   scripts/fuzz.sh 3600 differential  one harness for an hour
#   FUZZ_JOBS=1 scripts/fuzz.sh        one harness at a time
#   FUZZ_FLAGS=-jobs=1 scripts/fuzz.sh ...   more libFuzzer flags
#
# New inputs that reach new code are kept in build-asan/fuzz/corpus/<harness>/, so a later run
# goes on from there; the seeds in tests/fuzz/corpus/ and the inputs in tests/fuzz/regressions/
# are read every time. `ctest --preset asan -R corpus` runs each harness once over those alone.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
shift || true
all=(datafile differential report yearcount seriesreader plans)
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=("${all[@]}")
for harness in "${harnesses[@]}"; do
    [[ " ${all[*]} " == *" $harness "* ]] || { echo "fuzz: no harness named $harness (${all[*]})" >&2; exit 2; }
done

command -v clang++-14 >/dev/null || { echo "fuzz: clang++-14 is not installed (scripts/setup.sh --test installs it)" >&2; exit 1; }
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$(nproc)" --target "${harnesses[@]/#/fuzz_}" >/dev/null

out=build-asan/fuzz
mkdir -p "$out/findings" "$out/logs"

# fuzz HARNESS: one timed run, its log in $out/logs/HARNESS.log.
fuzz() {
    local harness=$1 seeds limits
    case $harness in
        yearcount) seeds=(tests/fuzz/corpus/yearcount); limits=(-max_len=512) ;;
        # Two plan bytes, then three bytes a value.
        plans) seeds=(tests/fuzz/corpus/plans); limits=(-max_len=400) ;;
        # Three option bytes, then a dated file or a table.
        seriesreader) seeds=(tests/fuzz/corpus/seriesreader); limits=(-max_len=16387 -dict=tests/fuzz/series.dict) ;;
        *) seeds=(tests/fuzz/corpus/datafile); limits=(-max_len=16384 -dict=tests/fuzz/datafile.dict) ;;
    esac
    [ -d "tests/fuzz/regressions/$harness" ] && seeds+=("tests/fuzz/regressions/$harness")
    mkdir -p "$out/corpus/$harness"
    # shellcheck disable=SC2086
    "build-asan/tests/fuzz/fuzz_$harness" "$out/corpus/$harness" "${seeds[@]}" "${limits[@]}" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$out/findings/$harness-" ${FUZZ_FLAGS:-} >"$out/logs/$harness.log" 2>&1
}

# As many harnesses at a time as there are cores (FUZZ_JOBS), each on one.
declare -A pid
for harness in "${harnesses[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "${FUZZ_JOBS:-$(nproc)}" ]; do
        wait -n || true
    done
    fuzz "$harness" &
    pid[$harness]=$!
done

status=0
for harness in "${harnesses[@]}"; do
    log=$out/logs/$harness.log
    if wait "${pid[$harness]}"; then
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
