#!/usr/bin/env bash
# Installs the Debian packages that are missing: those the build and the program need, and with
# --test those the tests need as well. Quiet when everything is there.
#
#   scripts/setup.sh          build and run (./run.sh)
#   scripts/setup.sh --test   build, run and test (./test.sh)
set -euo pipefail

packages=(
    cmake g++ make
    # The presets build with Ninja (bench/run.sh with make).
    ninja-build
    qt6-base-dev qt6-charts-dev qt6-svg-dev
    # Qt Charts does not configure without these two.
    libqt6opengl6-dev libgl-dev
    # The main window watches X11 close requests that a modal window would swallow.
    libxcb1-dev
    # gini-report's manual page is made from its --help.
    help2man
    # A fixed-pitch font for the report screens.
    fonts-dejavu-core fonts-liberation
    # The Python module: built with pybind11 for Debian's python3, and its frames need pandas.
    pybind11-dev python3-dev python3-numpy python3-pandas
)

case "${1:-}" in
    "") ;;
    --test)
        packages+=(
            # The fuzz harnesses: clang 14 with its libFuzzer and sanitizer runtimes; the format
            # check uses the clang-format the sources are formatted with.
            clang clang-14 libclang-rt-14-dev clang-format-14
            # Output checks: pages rendered in a browser and PDF text, the desktop entry and the
            # AppStream metadata validated, small scripts; the Debian package built and unpacked.
            chromium poppler-utils desktop-file-utils appstream python3 dpkg-dev
            # The Python module's tests: pytest, and a Dask cluster of local processes.
            python3-pytest python3-dask python3-distributed
            # The R package: built against Debian's R and Rcpp, its tests run by testthat; its
            # vignette (R Markdown) is built with knitr, rmarkdown and pandoc.
            r-base-dev r-cran-rcpp r-cran-testthat r-cran-knitr r-cran-rmarkdown pandoc
        )
        ;;
    *)
        echo "usage: scripts/setup.sh [--test]" >&2
        exit 2
        ;;
esac

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Run as root or install sudo to install: ${missing[*]}" >&2; exit 1; }
    sudo=(sudo)
fi
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
