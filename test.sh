#!/usr/bin/env bash
# Installs what is missing, then checks everything: the sources' format, every test in the
# optimised build (with warnings as errors in CI) and under AddressSanitizer and
# UndefinedBehaviorSanitizer, and each fuzz harness for a short while (FUZZ_SECONDS, 30 by
# default; 0 skips them). Every step runs even when one before it fails; the summary at the end
# names the steps that failed.
set -uo pipefail
cd "$(dirname "$0")"
scripts/setup.sh --test || exit 1

jobs=$(nproc)
failed=()

build_and_test() {
    local preset=$1
    echo "== $preset build"
    cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j "$jobs" || return 1
    echo "== $preset tests"
    ctest --preset "$preset" -j "$jobs"
}

echo "== format"
scripts/check-format.sh || failed+=(format)

main_preset=dev
[ -n "${CI:-}" ] && main_preset=ci
for preset in "$main_preset" asan; do
    build_and_test "$preset" || failed+=("$preset")
done

seconds=${FUZZ_SECONDS:-30}
if [ "$seconds" != 0 ]; then
    echo "== fuzz, $seconds s each"
    scripts/fuzz.sh "$seconds" || failed+=(fuzz)
fi

if [ ${#failed[@]} -gt 0 ]; then
    echo "== FAILED: ${failed[*]}" >&2
    exit 1
fi
echo "== all passed"
