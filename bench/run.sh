#!/usr/bin/env bash
# Builds a Release tree of its own (build-bench/), runs every benchmark and prints the figures
# and their ratios. Not part of ./test.sh: the figures depend on the machine and its load.
#
#   bench/run.sh            every benchmark, 5 runs each
#   RUNS=9 bench/run.sh     more runs for a steadier median
#   bench/run.sh chooser    only the benchmarks named (batch_report, season_statistics, dated_input,
#                           long_input, daily_input, window_start, chooser, python_analyse, python_panel,
#                           panel_pages, r_analyse, r_panel)
#   SERIES=200 bench/run.sh python_panel   a smaller Dask panel
#   SERIES=500 bench/run.sh panel_pages   a smaller panel of pages
#   R_ROWS=100000 bench/run.sh r_analyse   fewer years for R's analyse()
#   R_SERIES=1000 bench/run.sh r_panel     a smaller panel for R's from_long()
#   ROWS=100000 bench/run.sh dated_input   a smaller dated file
#   LONG_SERIES=500 bench/run.sh long_input   a smaller long file (20 years of each series)
#   MANY_SERIES=100000 bench/run.sh long_many_series   fewer series of one year each
#   DAILY_SERIES=10 bench/run.sh daily_input  a smaller daily file (30 years of each series)
#   YEARS=200000 bench/run.sh batch_report   a smaller data file, to try the script quickly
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
command -v bc >/dev/null || { echo "bench/run.sh needs bc (apt-get install bc)" >&2; exit 1; }

echo "== Release build in $build_dir"
cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DGINI_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
# Only the programs of the benchmarks asked for: the window benchmarks pull in every window.
benchmarks=(batch_report season_statistics dated_input wide_columns long_input long_many_series daily_input window_start chooser panel_pages python_analyse python_panel r_analyse r_panel)
if (($# > 0)); then
    benchmarks=("$@")
fi
declare -A TARGETS=(
    [batch_report]="gini-report gini-bench-gendata gini-bench-bareparse gini-bench-floor"
    [season_statistics]="gini-report gini-bench-gendata gini-bench-seasonstats gini-bench-report-statistics-switch"
    [dated_input]="gini-report gini-bench-gendated"
    [wide_columns]="gini-report gini-report-pages"
    [long_input]="gini-report gini-bench-genlong gini-bench-floorlong"
    [long_many_series]="gini-report gini-bench-genlong"
    [daily_input]="gini-report gini-bench-gendaily"
    [window_start]="gini-bench-windowstart gini-bench-barewindow"
    [chooser]="gini-bench-chooser"
    [python_analyse]="_gini"
    [python_panel]="_gini"
    [panel_pages]="gini-report gini-report-pages"
    [r_analyse]="gini-report"
    [r_panel]="gini-report"
)
targets=()
for name in "${benchmarks[@]}"; do
    [ -n "${TARGETS[$name]:-}" ] || { echo "bench/run.sh: no benchmark named $name" >&2; exit 2; }
    read -r -a more <<<"${TARGETS[$name]}"
    targets+=("${more[@]}")
done
cmake --build "$build_dir" -j 2 --target "${targets[@]}" >/dev/null

report=$build_dir/app/gini-report/gini-report
gendata=$build_dir/bench/gini-bench-gendata
gendated=$build_dir/bench/inputs/gini-bench-gendated
genlong=$build_dir/bench/inputs/gini-bench-genlong
gendaily=$build_dir/bench/inputs/gini-bench-gendaily
bareparse=$build_dir/bench/gini-bench-bareparse
floor=$build_dir/bench/gini-bench-floor
floor_long=$build_dir/bench/gini-bench-floorlong
windowstart=$build_dir/bench/gini-bench-windowstart
barewindow=$build_dir/bench/gini-bench-barewindow
chooser=$build_dir/bench/gini-bench-chooser

# The windows are drawn off screen; Qt wants a private runtime directory for that.
export QT_QPA_PLATFORM=offscreen
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR=$build_dir/runtime
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi

# --- measuring ---------------------------------------------------------------------------------

# sample NAME COMMAND...: runs the command once with its output thrown away and adds its wall
# clock and CPU seconds to the samples of NAME, its resident set to PEAK[NAME] (largest, KB).
# settle NAME: WALL[NAME] and CPU[NAME] become the medians of those samples.
# measure NAME COMMAND...: $runs samples of the command, settled.
declare -A WALL CPU PEAK WALLS CPUS
sample() {
    local name=$1
    shift
    local stats wall user sys rss
    stats=$(/usr/bin/time -f '%e %U %S %M' "$@" 2>&1 >/dev/null | tail -n 1)
    read -r wall user sys rss <<<"$stats"
    WALLS[$name]+=" $wall"
    CPUS[$name]+=" $(echo "$user + $sys" | bc)"
    if ((rss > ${PEAK[$name]:-0})); then PEAK[$name]=$rss; fi
}
settle() {
    # shellcheck disable=SC2086 # the samples are a list of numbers
    WALL[$1]=$(median ${WALLS[$1]})
    # shellcheck disable=SC2086
    CPU[$1]=$(median ${CPUS[$1]})
}
measure() {
    local name=$1
    shift
    WALLS[$name]="" CPUS[$name]="" PEAK[$name]=0
    for ((i = 0; i < runs; i++)); do
        sample "$name" "$@"
    done
    settle "$name"
}

median() { printf '%s\n' "$@" | sort -g | sed -n "$((($# + 1) / 2))p"; }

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
    local years=${YEARS:-2000000}
    local file big
    file=$(datafile $years)
    big=$(datafile $((years * 2)))
    local size
    size=$(stat -c %s "$file")
    echo
    echo "== Batch report: $years years, $((size / 1000000)) MB, median of $runs runs"
    measure wc wc -l "$file"
    measure bare "$bareparse" "$file"
    # The floor of --csv and the outputs compared with it run in turns, so that a change in the
    # machine's load falls on all of them alike.
    local name
    # On one core (taskset) the report's second thread can only cost: it must not.
    local one_core=(taskset -c 0)
    command -v taskset >/dev/null || one_core=()
    for ((i = 0; i < runs; i++)); do
        sample floor "$floor" "$file"
        sample floor-25 "$floor" "$file" --numbers 25
        sample csv "$report" --csv "$file"
        sample csv-indices "$report" --csv --indices "$file"
        sample json "$report" --json "$file"
        if ((${#one_core[@]})); then
            sample floor-1core "${one_core[@]}" "$floor" "$file"
            sample csv-1core "${one_core[@]}" "$report" --csv "$file"
        fi
    done
    for name in floor floor-25 csv csv-indices json; do
        settle $name
    done
    if ((${#one_core[@]})); then
        settle floor-1core
        settle csv-1core
    fi
    measure screens "$report" "$file"
    measure indices "$report" --indices "$file"
    runs=1 measure csv-2x "$report" --csv "$big"
    runs=1 measure json-2x "$report" --json "$big"
    printf '  %-28s %9s %9s %11s   %6s %6s\n' "" wall cpu peak "wall/bare" "cpu/bare"
    row wc bare
    row bare bare
    row csv bare
    row screens bare
    row csv-2x
    printf '  %-28s %9s %9s %11s   %6s %6s\n' "" wall cpu peak "wall/floor" "cpu/floor"
    row floor floor
    row floor-25 floor
    row csv floor
    if ((${#one_core[@]})); then
        row floor-1core floor
        row csv-1core floor-1core
    fi
    printf '  %-28s %9s %9s %11s   %6s %6s\n' "" wall cpu peak "wall/csv" "cpu/csv"
    row indices csv
    row json csv
    row csv-indices csv
    row json-2x
    local screens_rate
    screens_rate=$(echo "scale=0; $size / 1000000 / ${CPU[screens]}" | bc)
    echo "  screens output: $screens_rate MB/s of input (cpu)"
    echo
    echo "  goals"
    verdict "gini-report --csv <= 1.5x the bare parse (cpu: $(ratio "${CPU[csv]}" "${CPU[bare]}")x)" \
        "$(echo "${CPU[csv]} <= 1.5 * ${CPU[bare]}" | bc)"
    # Two busy threads take more CPU between them than one doing the same work, as the two cores
    # share parts of the processor: the CPU goal is judged on one core.
    if ((${#one_core[@]})); then
        verdict "on one core --csv <= 1.15x the floor's cpu (cpu: $(ratio "${CPU[csv-1core]}" "${CPU[floor-1core]}")x)" \
            "$(echo "${CPU[csv-1core]} <= 1.15 * ${CPU[floor-1core]}" | bc)"
    fi
    verdict "gini-report --csv wall <= 0.75x the floor's (wall: $(ratio "${WALL[csv]}" "${WALL[floor]}")x)" \
        "$(echo "${WALL[csv]} <= 0.75 * ${WALL[floor]}" | bc)"
    if ((${#one_core[@]})); then
        verdict "on one core --csv wall <= 1.15x the floor's (wall: $(ratio "${WALL[csv-1core]}" "${WALL[floor-1core]}")x)" \
            "$(echo "${WALL[csv-1core]} <= 1.15 * ${WALL[floor-1core]}" | bc)"
    fi
    verdict "--csv peak memory < 20 MB ($(mb "${PEAK[csv]}") MB)" "$(echo "${PEAK[csv]} < 20480" | bc)"
    verdict "--csv peak memory does not grow on a file twice as large ($(mb "${PEAK[csv-2x]}") MB)" \
        "$(echo "${PEAK[csv-2x]} <= ${PEAK[csv]} + 512" | bc)"
    verdict "screens >= 100 MB/s of input ($screens_rate MB/s)" "$(echo "$screens_rate >= 100" | bc)"
    # A JSON line and a CSV row with the indices hold 25 numbers in their shortest text against the
    # CSV row's 14; the floor writing 25 says how far apart the two must stay.
    local mode
    for mode in csv-indices json; do
        verdict "gini-report --${mode/-/ --} <= 1.3x --csv (cpu: $(ratio "${CPU[$mode]}" "${CPU[csv]}")x; floors of 25 and 14 numbers: $(ratio "${CPU[floor-25]}" "${CPU[floor]}")x)" \
            "$(echo "${CPU[$mode]} <= 1.3 * ${CPU[csv]}" | bc)"
    done
    for mode in indices json; do
        verdict "gini-report --$mode <= 1.5x --csv (cpu: $(ratio "${CPU[$mode]}" "${CPU[csv]}")x)" \
            "$(echo "${CPU[$mode]} <= 1.5 * ${CPU[csv]}" | bc)"
        verdict "--$mode peak memory < 20 MB ($(mb "${PEAK[$mode]}") MB)" "$(echo "${PEAK[$mode]} < 20480" | bc)"
    done
    verdict "--json peak memory does not grow on a file twice as large ($(mb "${PEAK[json-2x]}") MB)" \
        "$(echo "${PEAK[json-2x]} <= ${PEAK[json]} + 512" | bc)"
}

# --- 2. dated input against a pandas peer -------------------------------------------------------

# --- 1b. what the season statistics add to --indices ----------------------------------------------

# gini-bench-report-statistics-switch, the report built again with a switch for its tables' season
# statistics, run with them and without them (GINI_BENCH_NO_SEASON_STATISTICS=1) in turns, so that
# both see the same load and run the same code: two programs built apart place their code apart,
# which alone moves the time by a few per cent either way. gini-report itself is timed beside them
# on one core to show that spread. The goal is judged on the median of each round's ratio.
# gini-bench-seasonstats then times the statistics' own parts for as many years.
bench_season_statistics() {
    local years=${YEARS:-2000000}
    local file switch ratios=() cpuRatios=() oneCore=() offCpu=() onCpu=() shippedCpu=()
    file=$(datafile $years)
    switch=$build_dir/bench/gini-bench-report-statistics-switch
    local without=(env GINI_BENCH_NO_SEASON_STATISTICS=1 "$switch")
    echo
    echo "== Season statistics: what they add to --indices on $years years, $runs rounds"
    for ((i = 0; i < runs; i++)); do
        for name in with without one_with one_without one_shipped; do
            WALLS[$name]="" CPUS[$name]=""
        done
        sample without "${without[@]}" --indices "$file"
        sample with "$switch" --indices "$file"
        sample one_without taskset -c 0 "${without[@]}" --indices "$file"
        sample one_with taskset -c 0 "$switch" --indices "$file"
        sample one_shipped taskset -c 0 "$report" --indices "$file"
        ratios+=("$(echo "scale=4; ${WALLS[with]} / ${WALLS[without]}" | bc)")
        cpuRatios+=("$(echo "scale=4; ${CPUS[with]} / ${CPUS[without]}" | bc)")
        oneCore+=("$(echo "scale=4; ${CPUS[one_with]} / ${CPUS[one_without]}" | bc)")
        offCpu+=("${CPUS[one_without]}")
        onCpu+=("${CPUS[one_with]}")
        shippedCpu+=("${CPUS[one_shipped]}")
    done
    local wall cpu one
    wall=$(median "${ratios[@]}")
    cpu=$(median "${cpuRatios[@]}")
    one=$(median "${oneCore[@]}")
    printf '  %-40s %5.2fx wall, %5.2fx CPU   (rounds: %s)\n' "two threads, with / without" "$wall" "$cpu" "${ratios[*]}"
    printf '  %-40s %5.2fx CPU             (rounds: %s)\n' "one core (taskset -c 0), with / without" "$one" "${oneCore[*]}"
    printf '  %-40s %5.2f s without, %5.2f s with; gini-report %5.2f s\n' "one core, median CPU" \
        "$(median "${offCpu[@]}")" "$(median "${onCpu[@]}")" "$(median "${shippedCpu[@]}")"
    echo "  the statistics' parts alone, one core:"
    taskset -c 0 "$build_dir/bench/gini-bench-seasonstats" "$years" | sed -n 's/^SeasonStatistics::/    /p'
    echo
    echo "  goals"
    verdict "the summary adds under 10 % to --indices: wall, two threads" "$(echo "$wall < 1.10" | bc)"
    verdict "the same in CPU time, two threads" "$(echo "$cpu < 1.10" | bc)"
    verdict "the same in CPU time, one core" "$(echo "$one < 1.10" | bc)"
}

bench_dated_input() {
    local rows=${ROWS:-1000000}
    local file=$data_dir/dated-$rows.csv
    local python=/usr/bin/python3 peers=$source_dir/bench/python
    mkdir -p "$data_dir"
    if [ ! -s "$file" ] || [ "$gendated" -nt "$file" ]; then
        "$gendated" "$rows" 20240601 "$file.part"
        mv "$file.part" "$file"
    fi
    "$python" -c 'import pandas' 2>/dev/null || { echo "bench dated_input needs python3-pandas (apt-get install python3-pandas)" >&2; return 1; }
    local size
    size=$(stat -c %s "$file")
    echo
    echo "== Dated input: $rows rows of 4 series, $((size / 1000000)) MB, median of $runs runs"
    # Both must give the same coefficients before their times mean anything.
    local ours theirs
    # The peer lists one series after another, the report the series of each year together.
    ours=$("$report" --input dated --csv "$file" 2>/dev/null | awk -F, 'NR > 1 { print $1 "," $2 "," $4 }' | sort | md5sum)
    theirs=$("$python" "$peers/dated_peer.py" "$file" | awk 'NR > 1' | sort | md5sum)
    # The same rows shuffled, as a database dump without ORDER BY writes them (a file given by its
    # name is read in any order, held whole), and the sorted file through standard input (read
    # once, as a stream).
    local shuffled=$data_dir/dated-$rows-shuffled.csv
    if [ ! -s "$shuffled" ] || [ "$file" -nt "$shuffled" ]; then
        { head -n 1 "$file" && tail -n +2 "$file" | shuf --random-source=<(yes); } >"$shuffled.part"
        mv "$shuffled.part" "$shuffled"
    fi
    local sorted_out shuffled_out
    sorted_out=$("$report" --input dated --csv "$file" 2>/dev/null | md5sum)
    shuffled_out=$("$report" --input dated --csv "$shuffled" 2>/dev/null | md5sum)
    measure dated "$report" --input dated --csv "$file"
    measure shuffled "$report" --input dated --csv "$shuffled"
    measure stdin sh -c '"$0" --input dated --csv - <"$1"' "$report" "$file"
    measure pandas "$python" "$peers/dated_peer.py" "$file"
    printf '  %-28s %9s %9s %11s   %6s %6s\n' "" wall cpu peak "wall/peer" "cpu/peer"
    row pandas pandas
    row dated pandas
    printf '  %-28s %9s %9s %11s   %6s %6s\n' "" wall cpu peak "wall/sorted" "cpu/sorted"
    row shuffled dated
    row stdin dated
    echo
    echo "  goals"
    verdict "same series, years and coefficients as the peer" "$([ "$ours" = "$theirs" ] && echo 1 || echo 0)"
    verdict "gini-report --input dated --csv >= 10x faster than pandas (cpu: $(ratio "${CPU[pandas]}" "${CPU[dated]}")x)" \
        "$(echo "${CPU[pandas]} >= 10 * ${CPU[dated]}" | bc)"
    verdict "peak memory < 50 MB ($(mb "${PEAK[dated]}") MB)" "$(echo "${PEAK[dated]} < 51200" | bc)"
    verdict "the shuffled file gives the sorted file's report" "$([ "$sorted_out" = "$shuffled_out" ] && echo 1 || echo 0)"
    verdict "shuffled peak memory < 30 bytes a value ($(mb "${PEAK[shuffled]}") MB)" \
        "$(echo "${PEAK[shuffled]} * 1024 < 30 * 4 * $rows + ${PEAK[dated]} * 1024" | bc)"
}

# --- 2b. a long file of many series against a pandas peer ----------------------------------------

# made FILE GENERATOR ARGS...: runs the seeded generator (its last argument FILE.part) unless FILE
# is there and newer than the generator.
made() {
    local file=$1 generator=$2
    shift
    if [ ! -s "$file" ] || [ "$generator" -nt "$file" ]; then
        "$@"
        mv "$file.part" "$file"
    fi
}

bench_long_input() {
    local series=${LONG_SERIES:-5000} years=20
    local file=$data_dir/long-$series.csv shuffled=$data_dir/long-$series-shuffled.csv
    local python=/usr/bin/python3 peers=$source_dir/bench/python
    mkdir -p "$data_dir"
    made "$file" "$genlong" "$series" $years 20240601 "$file.part"
    if [ ! -s "$shuffled" ] || [ "$file" -nt "$shuffled" ]; then
        { head -n 1 "$file" && tail -n +2 "$file" | shuf --random-source=<(yes); } >"$shuffled.part"
        mv "$shuffled.part" "$shuffled"
    fi
    "$python" -c 'import pandas' 2>/dev/null || { echo "bench long_input needs python3-pandas (apt-get install python3-pandas)" >&2; return 1; }
    local size
    size=$(stat -c %s "$file")
    echo
    echo "== Long input: $series series x $years years, $((series * years * 12)) rows, $((size / 1000000)) MB, median of $runs runs"
    # Both must give the same coefficients before their times mean anything; the shuffled file
    # the sorted file's rows (its series come in another order: the order they first appear in).
    local ours=$data_dir/long-$series-ours.csv theirs=$data_dir/long-$series-peer.csv agreement agreed=1
    "$report" --input long --csv "$file" 2>/dev/null >"$ours"
    "$python" "$peers/long_peer.py" "$file" >"$theirs"
    agreement=$("$python" "$peers/agree.py" "$ours" "$theirs") || agreed=0
    local sorted_out shuffled_out
    sorted_out=$(sort "$ours" | md5sum)
    shuffled_out=$("$report" --input long --csv "$shuffled" 2>/dev/null | sort | md5sum)
    # The report and the peer run in turns, one at a time, so that a change in the machine's
    # load falls on all of them alike.
    local name
    for ((i = 0; i < runs; i++)); do
        sample long "$report" --input long --csv "$file"
        sample long-shuffled "$report" --input long --csv "$shuffled"
        sample long-peer "$python" "$peers/long_peer.py" "$file"
        sample long-floor "$floor_long" "$file"
    done
    for name in long long-shuffled long-peer long-floor; do
        settle $name
    done
    printf '  %-28s %9s %9s %11s   %6s %6s\n' "" wall cpu peak "wall/peer" "cpu/peer"
    row long-peer long-peer
    row long long-peer
    printf '  %-28s %9s %9s %11s   %6s %6s\n' "" wall cpu peak "wall/sorted" "cpu/sorted"
    row long-shuffled long
    printf '  %-28s %9s %9s %11s   %6s %6s\n' "" wall cpu peak "wall/floor" "cpu/floor"
    row long-floor long-floor
    row long long-floor
    echo "  peer: $agreement"
    echo
    echo "  goals"
    verdict "same series, years and coefficients as the peer" "$agreed"
    verdict "gini-report --input long --csv >= 10x faster than pandas (cpu: $(ratio "${CPU[long-peer]}" "${CPU[long]}")x)" \
        "$(echo "${CPU[long-peer]} >= 10 * ${CPU[long]}" | bc)"
    verdict "peak memory < 200 MB ($(mb "${PEAK[long]}") MB; shuffled $(mb "${PEAK[long-shuffled]}") MB)" \
        "$(echo "${PEAK[long]} < 204800 && ${PEAK[long-shuffled]} < 204800" | bc)"
    verdict "the shuffled file gives the sorted file's rows" "$([ "$sorted_out" = "$shuffled_out" ] && echo 1 || echo 0)"
    verdict "shuffled <= 3x the sorted file (cpu: $(ratio "${CPU[long-shuffled]}" "${CPU[long]}")x)" \
        "$(echo "${CPU[long-shuffled]} <= 3 * ${CPU[long]}" | bc)"
    verdict "sorted --csv <= 1.3x the floor (one reading, no checks; cpu: $(ratio "${CPU[long]}" "${CPU[long-floor]}")x)" \
        "$(echo "${CPU[long]} <= 1.3 * ${CPU[long-floor]}" | bc)"
}

# --- 2b'. a long file of a million series: memory that does not grow with the series -----------

bench_long_many_series() {
    local series=${MANY_SERIES:-1000000}
    local file=$data_dir/long-$series-x1.csv
    mkdir -p "$data_dir"
    made "$file" "$genlong" "$series" 1 20240601 "$file.part"
    local size
    size=$(stat -c %s "$file")
    echo
    echo "== Long input of many series: $series series x 1 year, $((series * 12)) rows, $((size / 1000000)) MB, median of $runs runs"
    local name
    for ((i = 0; i < runs; i++)); do
        sample many-csv "$report" --input long --csv "$file"
        sample many-json "$report" --input long --json "$file"
        sample many-summary "$report" --input long --csv --summary "$file"
        sample many-screens "$report" --input long "$file"
    done
    for name in many-csv many-json many-summary many-screens; do
        settle $name
    done
    printf '  %-28s %9s %9s %11s   %6s %6s\n' "" wall cpu peak "wall/csv" "cpu/csv"
    for name in many-csv many-json many-summary many-screens; do
        row $name many-csv
    done
    echo
    echo "  goals"
    local worst=0
    for name in many-csv many-json many-summary many-screens; do
        [ "${PEAK[$name]}" -gt "$worst" ] && worst=${PEAK[$name]}
    done
    verdict "peak memory <= 50 MB at every output ($(mb "$worst") MB at the most)" "$(echo "$worst <= 51200" | bc)"
}

# --- 2c. a daily file summed into months against a pandas peer ----------------------------------

bench_daily_input() {
    local series=${DAILY_SERIES:-100} years=30
    local file=$data_dir/daily-$series.csv
    local python=/usr/bin/python3 peers=$source_dir/bench/python
    mkdir -p "$data_dir"
    made "$file" "$gendaily" "$series" $years 20240601 "$file.part"
    "$python" -c 'import pandas' 2>/dev/null || { echo "bench daily_input needs python3-pandas (apt-get install python3-pandas)" >&2; return 1; }
    local size rows
    size=$(stat -c %s "$file")
    rows=$(($(wc -l <"$file") - 1))
    echo
    echo "== Daily input: $series series x $years years, $rows daily rows, $((size / 1000000)) MB, --aggregate sum, median of $runs runs"
    local ours=$data_dir/daily-$series-ours.csv theirs=$data_dir/daily-$series-peer.csv agreement agreed=1
    "$report" --input dated --aggregate sum --csv "$file" 2>/dev/null >"$ours"
    "$python" "$peers/daily_peer.py" "$file" >"$theirs"
    agreement=$("$python" "$peers/agree.py" "$ours" "$theirs") || agreed=0
    local name
    for ((i = 0; i < runs; i++)); do
        sample daily "$report" --input dated --aggregate sum --csv "$file"
        sample daily-peer "$python" "$peers/daily_peer.py" "$file"
    done
    for name in daily daily-peer; do
        settle $name
    done
    printf '  %-28s %9s %9s %11s   %6s %6s\n' "" wall cpu peak "wall/peer" "cpu/peer"
    row daily-peer daily-peer
    row daily daily-peer
    echo "  peer: $agreement"
    echo
    echo "  goals"
    verdict "same series, years and coefficients as the peer" "$agreed"
    verdict "gini-report --aggregate sum --csv >= 10x faster than pandas (cpu: $(ratio "${CPU[daily-peer]}" "${CPU[daily]}")x)" \
        "$(echo "${CPU[daily-peer]} >= 10 * ${CPU[daily]}" | bc)"
}

# --- 3. a panel of many series as pages ---------------------------------------------------------

bench_panel_pages() {
    local series=${SERIES:-5000} years=20
    local file=$data_dir/panel-$series.csv
    mkdir -p "$data_dir"
    if [ ! -s "$file" ]; then
        # A table with a series column, each series its own strength of season; seeded.
        awk -v n="$series" -v years=$years 'BEGIN {
            srand(20240601)
            print "series,year,Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec"
            for (s = 1; s <= n; s++) {
                strength = rand() * 0.9
                for (y = 2000; y < 2000 + years; y++) {
                    line = sprintf("\"store %05d, north\",%d", s, y)
                    for (m = 0; m < 12; m++)
                        line = line sprintf(",%d", int(1000 * (1 + strength * sin(m * 0.5236) + rand() * 0.1)))
                    print line
                }
            }
        }' >"$file.part"
        mv "$file.part" "$file"
    fi
    local out=$build_dir/panel-pages
    echo
    echo "== A panel as pages: $series series x $years years, a table, median of $runs runs"
    measure panel-csv "$report" --csv "$file"
    rm -rf "$out"
    measure panel-html "$report" --html "$file" -o "$out/"
    local overview pages
    overview=$(stat -c %s "$out/index.html")
    pages=$(du -sk "$out" | cut -f1)
    printf '  %-28s %9s %9s %11s   %6s %6s\n' "" wall cpu peak "wall/csv" "cpu/csv"
    row panel-csv panel-csv
    row panel-html panel-csv
    echo "  overview $((overview / 1000)) kB, all pages $((pages / 1024)) MB, $(ls "$out" | wc -l) files"
    echo
    echo "  goals"
    verdict "--html -o DIR/ under 60 s (wall: ${WALL[panel-html]} s)" "$(echo "${WALL[panel-html]} < 60" | bc)"
    verdict "--html -o DIR/ peak memory < 300 MB ($(mb "${PEAK[panel-html]}") MB)" \
        "$(echo "${PEAK[panel-html]} < 307200" | bc)"
    verdict "overview < 5 MB ($((overview / 1000)) kB)" "$((overview < 5000000 ? 1 : 0))"
}

# --- 4. window start ---------------------------------------------------------------------------

# measure_start NAME PROGRAM: the program prints "REALTIME CPU" at its window's first paint and
# leaves (bench/firstpaint.h). The start is the moment just before the shell forks it, read from
# bash's own clock, so no other process runs in between. One run first, not counted, so that
# every counted run finds the libraries in the page cache. Sets WALL[NAME] and CPU[NAME].
measure_start() {
    local name=$1 program=$2 n=$3
    local walls=() cpus=() start out realtime cpu
    "$program" >/dev/null 2>&1
    for ((i = 0; i < n; i++)); do
        start=$EPOCHREALTIME
        out=$("$program" 2>/dev/null)
        read -r realtime cpu <<<"$out"
        walls+=("$(echo "$realtime - $start" | bc)")
        cpus+=("$cpu")
    done
    WALL[$name]=$(median "${walls[@]}")
    CPU[$name]=$(median "${cpus[@]}")
}

bench_window_start() {
    # A start takes a few hundredths of a second: four times the runs for a steady median.
    local n=$((runs * 4))
    echo
    echo "== Window start: process start to the first paint, offscreen, median of $n runs"
    measure_start bare-window "$barewindow" "$n"
    measure_start main-window "$windowstart" "$n"
    printf '  %-28s %9s %9s   %6s %6s\n' "" wall cpu "wall/bare" "cpu/bare"
    local name
    for name in bare-window main-window; do
        printf '  %-28s %7.3f s %7.3f s   %5sx %5sx\n' "$name" "${WALL[$name]}" "${CPU[$name]}" \
            "$(ratio "${WALL[$name]}" "${WALL[bare-window]}")" "$(ratio "${CPU[$name]}" "${CPU[bare-window]}")"
    done
    echo
    echo "  goals"
    verdict "main window <= 1.5x the bare window (cpu: $(ratio "${CPU[main-window]}" "${CPU[bare-window]}")x)" \
        "$(echo "${CPU[main-window]} <= 1.5 * ${CPU[bare-window]}" | bc)"
}

# --- 5. chooser on a big directory -------------------------------------------------------------

bench_chooser() {
    local files=100000
    local dir
    dir=$(mktemp -d "${TMPDIR:-/tmp}/gini-bench-chooser.XXXXXX")
    chooser_dir=$dir
    trap 'rm -rf "$chooser_dir"' EXIT
    # Names of mixed case and length, as a real folder of data files has them.
    mkdir "$dir/big"
    (cd "$dir/big" && awk -v n=$files 'BEGIN {
        srand(20240601)
        for (i = 1; i <= n; i++)
            printf "%s%d_%05d.%s\n", (rand() < 0.5 ? "Sales" : "costs"), int(rand() * 1000), i, (rand() < 0.5 ? "TXT" : "csv")
    }' | xargs touch)
    mkdir "$dir/big/archive" "$dir/big/Old"
    echo
    echo "== Chooser: a directory of $files files opened in the dialog, median of $runs runs"
    local opens=() open_cpus=() scrolls=() scroll_cpus=() out open open_cpu scroll scroll_cpu
    for ((i = 0; i < runs; i++)); do
        out=$("$chooser" "$dir/big" $files 2>/dev/null)
        read -r open open_cpu scroll scroll_cpu <<<"$out"
        opens+=("$open")
        open_cpus+=("$open_cpu")
        scrolls+=("$scroll")
        scroll_cpus+=("$scroll_cpu")
    done
    WALL[open]=$(median "${opens[@]}")
    CPU[open]=$(median "${open_cpus[@]}")
    WALL[scroll]=$(median "${scrolls[@]}")
    CPU[scroll]=$(median "${scroll_cpus[@]}")
    # The listing looks at the directory only: count the calls that examine a single entry.
    local stats=n/a
    if command -v strace >/dev/null; then
        stats=$(strace -f -c -e trace=stat,lstat,newfstatat,statx,access,faccessat,faccessat2,readlink \
            "$chooser" "$dir/big" $files 2>&1 >/dev/null | awk '$NF ~ /stat|access|readlink/ { n += $4 } END { print n + 0 }')
    fi
    printf '  %-40s %7.3f s wall %7.3f s cpu\n' "open: assignment to the lists painted" "${WALL[open]}" "${CPU[open]}"
    printf '  %-40s %7.3f s wall %7.3f s cpu\n' "scroll to the last file, painted" "${WALL[scroll]}" "${CPU[scroll]}"
    printf '  %-40s %9s\n' "stat calls in the whole run" "$stats"
    echo
    echo "  goals"
    verdict "opens in <= 0.3 s (cpu: $(printf '%.3f' "${CPU[open]}") s)" "$(echo "${CPU[open]} <= 0.3" | bc)"
    verdict "scrolling the full list stays under 0.05 s (cpu: $(printf '%.3f' "${CPU[scroll]}") s)" \
        "$(echo "${CPU[scroll]} < 0.05" | bc)"
    if [ "$stats" != n/a ]; then
        verdict "no stat per file ($stats stat calls for $files files)" "$(echo "$stats < $files / 10" | bc)"
    fi
    rm -rf "$dir"
}

# --- 5. the Python module against NumPy ----------------------------------------------------------

python_env() {
    /usr/bin/python3 -c 'import pandas' 2>/dev/null || { echo "the Python benchmarks need python3-pandas" >&2; return 1; }
    export PYTHONPATH=$build_dir/python:$source_dir/bench/python
}

# py_measure NAME WHAT ROWS: runs analyse_bench.py $runs times; WALL, CPU and PEAK as measure sets.
py_measure() {
    local name=$1 walls=() cpus=() peak=0 wall cpu rss
    for ((i = 0; i < runs; i++)); do
        read -r wall cpu rss <<<"$(/usr/bin/python3 "$source_dir/bench/python/analyse_bench.py" "$2" "$3")"
        walls+=("$wall")
        cpus+=("$cpu")
        if ((rss > peak)); then peak=$rss; fi
    done
    WALL[$name]=$(median "${walls[@]}")
    CPU[$name]=$(median "${cpus[@]}")
    PEAK[$name]=$peak
}

bench_python_analyse() {
    local rows=${ANALYSE_ROWS:-1000000}
    python_env || return 1
    echo
    echo "== analyse on $rows x 12 float64 against the NumPy peer, median of $runs runs"
    /usr/bin/python3 "$source_dir/bench/python/analyse_bench.py" check 100000
    py_measure input input "$rows"
    py_measure peer peer "$rows"
    py_measure analyse ours "$rows"
    printf '  %-28s %9s %9s %11s   %6s %6s\n' "" wall cpu peak "wall/peer" "cpu/peer"
    row input
    row peer peer
    row analyse peer
    # The frame: 25 float64 columns and three columns of references to shared texts.
    local input_kb=$((rows * 12 * 8 / 1024)) output_kb=$((rows * 28 * 8 / 1024))
    echo
    echo "  goals"
    verdict "analyse >= 3x faster than the NumPy peer (wall: $(ratio "${WALL[peer]}" "${WALL[analyse]}")x, cpu: $(ratio "${CPU[peer]}" "${CPU[analyse]}")x)" \
        "$(echo "${WALL[peer]} >= 3 * ${WALL[analyse]}" | bc)"
    verdict "memory <= input + output ($(mb $((PEAK[analyse] - PEAK[input] + input_kb))) MB, allowed $(mb $((input_kb + output_kb))) MB)" \
        "$(echo "${PEAK[analyse]} - ${PEAK[input]} <= $output_kb" | bc)"
}

# --- 6. a panel on Dask ---------------------------------------------------------------------------

bench_python_panel() {
    local series=${SERIES:-1000} sample=${SAMPLE:-100}
    python_env || return 1
    echo
    echo "== A panel on Dask: $series series x 20 years x 365 daily rows made in the workers, one run each"
    /usr/bin/python3 "$source_dir/bench/python/panel_bench.py" dask "$series" 1
    /usr/bin/python3 "$source_dir/bench/python/panel_bench.py" dask "$series" 2
    echo "== The same panel of monthly rows from one CSV file (one partition as Dask reads it)"
    /usr/bin/python3 "$source_dir/bench/python/panel_bench.py" file "$((series * 10))" 1
    /usr/bin/python3 "$source_dir/bench/python/panel_bench.py" file "$((series * 10))" 2
    /usr/bin/python3 "$source_dir/bench/python/panel_bench.py" peer "$sample"
}

# --- a dated file of very many columns ---------------------------------------------------------
# One series a column, 12 rows: the work per column must not grow with the number of columns (a
# header checked pair by pair took 300 s for a million). --csv at 10 k, 100 k and 1 M columns,
# --html of one file at 10 k and 100 k.
bench_wide_columns() {
    local columns file
    mkdir -p "$data_dir"
    echo
    echo "== Dated files of many columns, 12 rows, median of $runs runs"
    for columns in 10000 100000 1000000; do
        file=$data_dir/columns-$columns.csv
        if [ ! -s "$file" ]; then
            awk -v n="$columns" 'BEGIN {
                srand(20240601); printf "date"; for (c = 1; c <= n; c++) printf ",s%d", c; printf "\n"
                for (m = 1; m <= 12; m++) { printf "2019-%02d", m; for (c = 1; c <= n; c++) printf ",%d", 1 + int(rand() * 99); printf "\n" }
            }' >"$file.part"
            mv "$file.part" "$file"
        fi
        measure "csv$columns" "$report" --csv -o /dev/null "$file"
        row "csv$columns"
        if [ "$columns" -le 100000 ]; then
            measure "html$columns" "$report" --html -o "$data_dir/columns-$columns.html" "$file"
            row "html$columns"
        fi
    done
    echo
    echo "  goals"
    verdict "--csv of 1 M columns within 15x the time of 100 k" "$(echo "${WALL[csv1000000]} < 15 * ${WALL[csv100000]}" | bc)"
    verdict "--html of 100 k columns within 15x the time of 10 k" "$(echo "${WALL[html100000]} < 15 * ${WALL[html10000]}" | bc)"
}

# --- the R package ---------------------------------------------------------------------------------
# Built by scripts/r-package.sh into a library of the bench tree, once a run.
r_library() {
    [ -n "${R_LIBRARY:-}" ] && return 0
    R_LIBRARY=$build_dir/r-lib
    if ! "$source_dir/scripts/r-package.sh" "$build_dir/r-package" install "$R_LIBRARY" >"$build_dir/r-package.log" 2>&1; then
        echo "  the R package could not be built (R and r-cran-rcpp installed?): see $build_dir/r-package.log"
        R_LIBRARY=
        return 1
    fi
}

# One line a method from the R script: name wall cpu, in seconds; the ratios against analyse.
r_figures() {
    local base=$1
    awk -v base="$base" 'NF == 3 && $2 ~ /^[0-9.]+$/ { wall[$1] = $2; cpu[$1] = $3; order[++n] = $1; next } { print "  " $0 }
        END {
            printf "  %-28s %9s %9s   %8s %8s\n", "", "wall s", "cpu s", "wall/" base, "cpu/" base
            for (i = 1; i <= n; i++) { m = order[i]
                printf "  %-28s %9.2f %9.2f   %8.1f %8.1f\n", m, wall[m], cpu[m], wall[m] / wall[base], cpu[m] / cpu[base] }
        }'
}

bench_r_analyse() {
    local rows=${R_ROWS:-1000000}
    r_library || return 1
    echo
    echo "== R: analyse() on $rows x 12 doubles against base R's vectorised Gini, one run each"
    R_LIBS=$R_LIBRARY Rscript "$source_dir/bench/r/analyse_bench.R" "$rows" | r_figures analyse
}

bench_r_panel() {
    local series=${R_SERIES:-10000} years=${R_YEARS:-20}
    r_library || return 1
    echo
    echo "== R: from_long() and report() on $series series x $years years of shuffled monthly rows against the peers, one run each"
    R_LIBS=$R_LIBRARY Rscript "$source_dir/bench/r/panel_bench.R" "$series" "$years" | r_figures from_long_report
}

# --- the list of benchmarks --------------------------------------------------------------------
# Each is a function bench_NAME that prints its own figures and goals.
for name in "${benchmarks[@]}"; do
    "bench_$name"
done

# --- the report page of a long series ----------------------------------------------------------
# With the batch report's figures: the page of 10,000 years (seeded file, indices computed) must
# weigh under 5 MB and be written in under 5 s. gini-report builds its pages module with it.
bench_report_page() {
    local years=10000 file page size
    file=$(datafile $years)
    page=$build_dir/data/report-$years.html
    echo
    echo "== Report page: $years years, median of $runs runs"
    measure page "$report" --html -o "$page" "$file"
    size=$(stat -c %s "$page")
    printf '  %-28s %7.2f s %7.2f s %8s MB   page %.2f MB\n' page "${WALL[page]}" "${CPU[page]}" "$(mb "${PEAK[page]}")" \
        "$(echo "scale=2; $size / 1000000" | bc)"
    echo
    echo "  goals"
    verdict "page under 5 MB ($size bytes)" "$([ "$size" -lt 5000000 ] && echo 1 || echo 0)"
    verdict "written in under 5 s (wall: ${WALL[page]} s)" "$(echo "${WALL[page]} < 5" | bc)"
}
if [[ " ${benchmarks[*]} " == *" batch_report "* ]]; then
    bench_report_page
fi
