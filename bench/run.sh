#!/usr/bin/env bash
# Builds a Release tree of its own (build-bench/), runs every benchmark and prints the figures
# and their ratios. Not part of ./test.sh: the figures depend on the machine and its load.
#
#   bench/run.sh            every benchmark, 5 runs each
#   RUNS=9 bench/run.sh     more runs for a steadier median
#
# Times are medians of whole-process runs: wall clock and CPU (user + system). On a shared,
# busy machine the CPU figures are the steadier ones; the goals are judged on them. Peak memory
# is the maximum resident set size that /usr/bin/time reports.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build_dir=${BENCH_BUILD_DIR:-$source_dir/build-bench}
data_dir=$build_dir/data
runs=${RUNS:-5}

command -v /usr/bin/time >/dev/null || { echo "bench/run.sh needs /usr/bin/time (apt-get install time)" >&2; exit 1; }

echo "== Release build in $build_dir"
cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DGINI_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build_dir" -j 2 --target gini-report gini-bench-gendata gini-bench-bareparse >/dev/null

report=$build_dir/app/gini-report/gini-report
gendata=$build_dir/bench/gini-bench-gendata
bareparse=$build_dir/bench/gini-bench-bareparse

# --- measuring ---------------------------------------------------------------------------------

# measure NAME COMMAND...: runs the command $runs times with its output thrown away and sets
# WALL[NAME], CPU[NAME] (median seconds) and PEAK[NAME] (largest resident set, KB).
declare -A WALL CPU PEAK
measure() {
    local name=$1
    shift
    local walls=() cpus=() peak=0 stats
    for ((i = 0; i < runs; i++)); do
        stats=$(/usr/bin/time -f '%e %U %S %M' "$@" 2>&1 >/dev/null | tail -n 1)
        read -r wall user sys rss <<<"$stats"
        walls+=("$wall")
        cpus+=("$(echo "$user + $sys" | bc)")
        if ((rss > peak)); then peak=$rss; fi
    done
    WALL[$name]=$(printf '%s\n' "${walls[@]}" | sort -g | sed -n "$(((runs + 1) / 2))p")
    CPU[$name]=$(printf '%s\n' "${cpus[@]}" | sort -g | sed -n "$(((runs + 1) / 2))p")
    PEAK[$name]=$peak
}

ratio() { printf '%.2f' "$(echo "scale=4; $1 / $2" | bc)"; }
mb() { printf '%.1f' "$(echo "scale=2; $1 / 1024" | bc)"; }

# row NAME BASE: one line of the table, with ratios to BASE.
row() {
    printf '  %-28s %7.2f s %7.2f s %8s MB' "$1" "${WALL[$1]}" "${CPU[$1]}" "$(mb "${PEAK[$1]}")"
    if [ -n "${2:-}" ]; then
        printf '   %5sx %5sx' "$(ratio "${WALL[$1]}" "${WALL[$2]}")" "$(ratio "${CPU[$1]}" "${CPU[$2]}")"
    fi
    printf '\n'
}

# verdict TEXT OK: one line of the goals.
verdict() { printf '  %-60s %s\n' "$1" "$([ "$2" = 1 ] && echo met || echo MISSED)"; }

# datafile YEARS: the seeded data file of that many years, made once and kept in the build dir.
datafile() {
    local file=$data_dir/years-$1.csv
    mkdir -p "$data_dir"
    if [ ! -s "$file" ] || [ "$gendata" -nt "$file" ]; then
        "$gendata" "$1" 20240601 "$file.part"
        mv "$file.part" "$file"
    fi
    echo "$file"
}

# --- 1. batch report throughput ----------------------------------------------------------------

bench_batch_report() {
    local years=2000000
    local file big
    file=$(datafile $years)
    big=$(datafile $((years * 2)))
    local size
    size=$(stat -c %s "$file")
    echo
    echo "== Batch report: $years years, $((size / 1000000)) MB, median of $runs runs"
    measure wc wc -l "$file"
    measure bare "$bareparse" "$file"
    measure csv "$report" --csv "$file"
    measure screens "$report" "$file"
    runs=1 measure csv-2x "$report" --csv "$big"
    printf '  %-28s %9s %9s %11s   %6s %6s\n' "" wall cpu peak "wall/bare" "cpu/bare"
    row wc bare
    row bare bare
    row csv bare
    row screens bare
    row csv-2x
    local screens_rate
    screens_rate=$(echo "scale=0; $size / 1000000 / ${CPU[screens]}" | bc)
    echo "  screens output: $screens_rate MB/s of input (cpu)"
    echo
    echo "  goals"
    verdict "gini-report --csv <= 1.5x the bare parse (cpu: $(ratio "${CPU[csv]}" "${CPU[bare]}")x)" \
        "$(echo "${CPU[csv]} <= 1.5 * ${CPU[bare]}" | bc)"
    verdict "--csv peak memory < 20 MB ($(mb "${PEAK[csv]}") MB)" "$(echo "${PEAK[csv]} < 20480" | bc)"
    verdict "--csv peak memory does not grow on a file twice as large ($(mb "${PEAK[csv-2x]}") MB)" \
        "$(echo "${PEAK[csv-2x]} <= ${PEAK[csv]} + 512" | bc)"
    verdict "screens >= 100 MB/s of input ($screens_rate MB/s)" "$(echo "$screens_rate >= 100" | bc)"
}

# --- the list of benchmarks --------------------------------------------------------------------
# Each is a function bench_NAME that prints its own figures and goals. The window's start and the
# chooser on a big directory join here once the window and the chooser exist.
benchmarks=(batch_report)

for name in "${benchmarks[@]}"; do
    "bench_$name"
done
