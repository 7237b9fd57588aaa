#!/usr/bin/env bash
# Installs what is missing, then checks everything: the sources' format; every test in the
# optimised gcc build (with warnings as errors in CI); every test again in the clang build under
# AddressSanitizer and UndefinedBehaviorSanitizer, where each fuzz harness also runs once over
# its seed inputs; then each fuzz harness for a short while (FUZZ_SECONDS, 30 by default; 0
# skips them). Every step runs even when one before it fails; the summary at the end names the
# steps that failed and how long each took.
set -uo pipefail
cd "$(dirname "$0")" || exit 1
scripts/setup.sh --test || exit 1

# ccache keys on paths relative to the clone, so that a clone in another folder reuses what this
# one compiled (the debug information then names the folder of the clone that compiled it first).
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1

jobs=$(nproc)
failed=()
times=()

# step NAME COMMAND...: runs the command, notes its time and whether it failed.
step() {
    local name=$1 start=$SECONDS
    shift
    echo "== $name"
    "$@" || failed+=("$name")
    times+=("$name $((SECONDS - start)) s")
}

# build PRESET [PREFIX...]: configures and builds the preset's tree, each command run under the
# prefix (nice -n 10) if one is given.
build() {
    local preset=$1
    shift
    "$@" cmake --preset "$preset" >/dev/null && "$@" cmake --build --preset "$preset" -j "$jobs"
}

# run_tests PRESET: its tests, unless its build failed.
run_tests() {
    if [[ " ${failed[*]} " == *" $1 build "* ]]; then
        echo "not run: the $1 build failed"
        return 1
    fi
    ctest --preset "$1" -j "$jobs"
}

main_preset=dev
[ -n "${CI:-}" ] && main_preset=ci

# The sanitizer tree is configured and built from the start, in the background and at a lower
# priority: it takes what the main tree leaves of the cores (its configure, its build's last
# links, its tests' waits for programs and the browser), and all of them once the main tree is
# done. Its output is shown in its own step.
asan_log=$(mktemp)
trap 'rm -f "$asan_log"' EXIT
(
    start=$SECONDS
    build asan nice -n 10
    status=$?
    echo "(built in the background in $((SECONDS - start)) s)"
    exit $status
) >"$asan_log" 2>&1 &
asan_build=$!

# asan_build: waits for the sanitizer tree's build, then shows its output.
asan_build() {
    local status=0
    wait "$asan_build" || status=$?
    cat "$asan_log"
    return $status
}

step format scripts/check-format.sh
step "$main_preset build" build "$main_preset"
step "$main_preset tests" run_tests "$main_preset"
step "asan build" asan_build
step "asan tests" run_tests asan

seconds=${FUZZ_SECONDS:-30}
if [ "$seconds" != 0 ]; then
    step fuzz scripts/fuzz.sh "$seconds"
fi

summary=$(printf '%s, ' "${times[@]}")
echo "== times: ${summary%, }"
if [ ${#failed[@]} -gt 0 ]; then
    names=$(printf '%s, ' "${failed[@]}")
    echo "== FAILED: ${names%, }" >&2
    exit 1
fi
echo "== all passed"
