#!/usr/bin/env bash
# Builds the R package giniseasonality from r/ and the project's standard-C++ sources, staged into
# a folder of the build tree (the sources live once, under src/; R CMD build needs them inside the
# package), then checks it.
#
#   scripts/r-package.sh STAGE_DIR [build|check|install LIBRARY]
#
# build: stages and runs R CMD build, leaving giniseasonality_VERSION.tar.gz in STAGE_DIR.
# check: build, then R CMD check --no-manual on the tarball; fails on an error or a warning.
# install LIBRARY: build, then R CMD INSTALL the tarball into LIBRARY.
# Exit status 77 when R or Rcpp is not installed, or for check testthat (CTest counts the test as
# skipped).
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
stage=${1:?usage: scripts/r-package.sh STAGE_DIR [build|check|install LIBRARY]}
action=${2:-check}

# The check runs the tests, which need testthat as well.
needed='"Rcpp"'
[ "$action" = check ] && needed='"Rcpp", "testthat"'
if ! command -v R >/dev/null || ! Rscript -e "quit(status = !all(sapply(c($needed), requireNamespace, quietly = TRUE)))" \
    >/dev/null 2>&1; then
    echo "R, Rcpp or testthat is not installed (apt-get install r-base-dev r-cran-rcpp r-cran-testthat): skipped" >&2
    exit 77
fi

version=$(sed -n 's/^project(GiniCoefficient VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
package="$stage/giniseasonality"
rm -rf "$package"
mkdir -p "$stage"
cp -r "$source_dir/r" "$package"
sed -i "s/@VERSION@/$version/" "$package/DESCRIPTION"

# The C++ the package compiles: the computation and the readers, standard library only.
for folder in core analysis; do
    mkdir -p "$package/src/gini/$folder"
    cp "$source_dir/src/$folder"/*.h "$source_dir/src/$folder"/*.cpp "$package/src/gini/$folder/"
done
# The samples the examples and the vignette read.
mkdir -p "$package/inst/extdata"
cp "$source_dir/data"/*.csv "$package/inst/extdata/"

# The objects named one by one: a portable Makevars needs no GNU make.
{
    echo "# Made by scripts/r-package.sh."
    echo "CXX_STD = CXX20"
    echo "PKG_CPPFLAGS = -include fpcontract.h -Igini/core -Igini/analysis"
    echo "# Hidden symbols: calls within the C++ code are direct, not through the PLT."
    echo "PKG_CXXFLAGS = \$(CXX_VISIBILITY)"
    echo "PKG_LIBS = -pthread"
    printf "OBJECTS = giniseasonality.o"
    (cd "$package/src" && for source in gini/core/*.cpp gini/analysis/*.cpp; do printf ' \\\n    %s' "${source%.cpp}.o"; done)
    echo
} > "$package/src/Makevars"

cd "$stage"
rm -f giniseasonality_*.tar.gz
# The builder's own settings, beside the package's: a rebuild reuses what ccache compiled before,
# as the project's own build does; for the Debian package (GINI_R_WITHOUT_LIBR=1) the library is
# not linked to libR.so, whose symbols R itself holds when it loads the package, so that the
# program's package does not depend on R.
if [ -z "${R_MAKEVARS_USER:-}" ]; then
    : > "$stage/Makevars.user"
    if command -v ccache >/dev/null; then
        echo "CXX20 = ccache $(R CMD config CXX20)" >> "$stage/Makevars.user"
    fi
    if [ "${GINI_R_WITHOUT_LIBR:-}" = 1 ]; then
        echo "LIBR =" >> "$stage/Makevars.user"
    fi
    export R_MAKEVARS_USER="$stage/Makevars.user"
fi
export MAKEFLAGS="-j${GINI_R_JOBS:-2}"
# The vignette is R Markdown, built with knitr and rmarkdown (and pandoc) where they are installed;
# without them the package is built and checked with the vignette left out.
vignettes=()
if ! Rscript -e 'quit(status = !all(sapply(c("knitr", "rmarkdown"), requireNamespace, quietly = TRUE)) ||
        !rmarkdown::pandoc_available())' >/dev/null 2>&1; then
    echo "knitr, rmarkdown or pandoc missing: the vignette is neither built nor checked" >&2
    vignettes=(--no-build-vignettes)
fi
R CMD build "${vignettes[@]}" giniseasonality
tarball=$(ls giniseasonality_*.tar.gz)

case "$action" in
    build) ;;
    check)
        ignore=()
        [ ${#vignettes[@]} -eq 0 ] || ignore=(--ignore-vignettes)
        _R_CHECK_FORCE_SUGGESTS_=false R CMD check --no-manual "${ignore[@]}" "$tarball"
        log=giniseasonality.Rcheck/00check.log
        if grep -qE '^Status: .*(ERROR|WARNING)' "$log"; then
            echo "R CMD check found an error or a warning: see $stage/$log" >&2
            exit 1
        fi
        ;;
    install)
        library=${3:?install needs the library folder}
        mkdir -p "$library"
        # No lock folder left beside the package in a library that is a package's staging tree.
        R CMD INSTALL --no-lock --library="$library" "$tarball"
        ;;
    *)
        echo "usage: scripts/r-package.sh STAGE_DIR [build|check|install LIBRARY]" >&2
        exit 2
        ;;
esac
