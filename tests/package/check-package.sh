#!/usr/bin/env bash
# Builds the Debian package from a build directory, unpacks it into a scratch root and checks it
# as a user's system would see it: dependencies, the programs, the desktop entries, the metainfo,
# the icon, the manual page, and the Python module and the R package when the build has them.
# Usage: check-package.sh BUILD_DIR SAMPLE_FILE
set -euo pipefail
build=$1
sample=$2

for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || {
    cat "$scratch/cpack.log"
    echo "FAIL: cpack could not build the package"
    exit 1
}
deb=$(find "$scratch/out" -maxdepth 1 -name '*.deb' | head -n 1)
[ -n "$deb" ] || { echo "FAIL: cpack wrote no .deb"; exit 1; }
echo "package: $(basename "$deb")"

fail() { echo "FAIL: $*"; exit 1; }

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
case "$depends" in *libqt6core6*) ;; *) fail "Depends does not name the Qt runtime (libqt6core6)" ;; esac
case "$depends" in *libqt6charts6*) ;; *) fail "Depends does not name libqt6charts6" ;; esac
if tr ',' '\n' <<<"$depends" | grep -q -- '-dev\b'; then
    fail "Depends names a -dev package"
fi

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
for file in usr/bin/gini-coefficient usr/bin/gini-report usr/bin/gini-seasonality-report \
            usr/share/applications/gini-coefficient.desktop \
            usr/share/applications/gini-seasonality-report.desktop \
            usr/share/icons/hicolor/scalable/apps/gini-coefficient.svg \
            usr/share/metainfo/io.github.gini_coefficient.GiniCoefficient.metainfo.xml \
            usr/share/man/man1/gini-report.1; do
    [ -e "$root/$file" ] || fail "the package has no $file"
done

[ -n "$(find "$root/usr/lib" -path '*/gini-coefficient/gini-report-pages.so')" ] || fail "the package has no pages module"

for entry in "$root"/usr/share/applications/*.desktop; do
    desktop-file-validate "$entry" || fail "desktop-file-validate: $(basename "$entry")"
done
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli validate"

grep -q '^\.SH' "$root/usr/share/man/man1/gini-report.1" || fail "the manual page has no sections"

report=$("$root/usr/bin/gini-report" --csv "$sample") || fail "the unpacked gini-report failed on $sample"
rows=$(grep -c . <<<"$report")
[ "$rows" -ge 2 ] || fail "the unpacked gini-report printed $rows lines"
echo "the unpacked gini-report analysed $((rows - 1)) years of $(basename "$sample")"

# The page comes from a module the unpacked program must find in its own tree, not in the build.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/gini-report" --html -o "$scratch/page.html" "$sample" \
    || fail "the unpacked gini-report --html failed"
grep -q '<svg' "$scratch/page.html" || fail "the unpacked gini-report wrote a page without charts"
echo "the unpacked gini-report wrote a page of $(wc -c <"$scratch/page.html") bytes"
# The Python module, when the build has it: imported from the unpacked tree by Debian's python3.
if [ -n "$(find "$build/python" -name '_gini*.so' 2>/dev/null)" ]; then
    module=$(find "$root/usr/lib/python3/dist-packages/gini_seasonality" -name '_gini*.so' 2>/dev/null)
    [ -n "$module" ] || fail "the package has no Python module under /usr/lib/python3/dist-packages"
    if /usr/bin/python3 -c 'import numpy, pandas' 2>/dev/null; then
        years=$(cd "$scratch" && PYTHONPATH="$root/usr/lib/python3/dist-packages" /usr/bin/python3 -c '
import sys, gini_seasonality as gs
assert gs.__file__.startswith(sys.argv[1]), gs.__file__
print(len(gs.report(gs.read(sys.argv[2])).dropna(subset=["gini"])))' "$root" "$sample") \
            || fail "the unpacked Python module failed on $sample"
        echo "the unpacked Python module analysed $years years of $(basename "$sample")"
    else
        echo "the package has the Python module; numpy or pandas is not installed to import it"
    fi
fi
# The R package, when the build had R and its Rcpp: loaded by Debian's R from the unpacked tree.
if command -v Rscript >/dev/null && grep -q '^GINI_RSCRIPT:FILEPATH=/' "$build/CMakeCache.txt" \
    && Rscript -e 'quit(status = !requireNamespace("Rcpp", quietly = TRUE))' >/dev/null 2>&1; then
    library=$root/usr/lib/R/site-library
    [ -f "$library/giniseasonality/DESCRIPTION" ] || fail "the package has no R package under /usr/lib/R/site-library"
    years=$(cd "$scratch" && Rscript -e '
args <- commandArgs(TRUE)
library(giniseasonality, lib.loc = args[1])
stopifnot(startsWith(find.package("giniseasonality"), args[1]))
cat(sum(!is.na(report(read_seasonal(args[2]))$gini)))' "$library" "$sample") \
        || fail "the unpacked R package failed on $sample"
    echo "the unpacked R package analysed $years years of $(basename "$sample")"
fi
echo "package checks passed"
