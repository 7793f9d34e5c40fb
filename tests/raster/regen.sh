#!/bin/sh
# Regenerates the reference pictures of the raster tests with real GDI (Wine's DIB engine):
# every cases/NAME.txt (written by make_cases.py) and figures/NAME.txt (written by the
# figure test, see below) becomes NAME.png beside it.
#
# Needs the gdi-render tool (GDI_RENDER names it; otherwise gdi-render on PATH) and, for it,
# MinGW-w64 and Wine, installed by hand once:
#     apt-get install -y mingw-w64 wine64
# `make test` does not need them: the pictures are kept in the repository.
#
# The figures' call lists come from the renderers themselves, through the recording target
# and the converter of the test tooling (FigureRasterTest.cpp): with a build in BUILD
# (default build/ of the repository) they are written again first.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
tests=${BUILD:-$here/../../build}/tests/pelmora_tests
if [ -x "$tests" ]; then
    PELMORA_WRITE_FIGURE_CALLS="$here/figures" "$tests" --gtest_filter='FigureRaster*' >/dev/null
fi
tool=${GDI_RENDER:-$(command -v gdi-render || true)}
[ -n "$tool" ] && [ -x "$tool" ] || { echo "regen.sh: set GDI_RENDER to the gdi-render tool" >&2; exit 2; }
python3 "$here/make_cases.py"
# One warm server for the whole batch.
WINEPREFIX=${GDI_ORACLE_WINEPREFIX:-${TMPDIR:-/tmp}/gdi-oracle-wine-$(id -u)} wineserver -p 60 2>/dev/null || true
for list in "$here"/cases/*.txt "$here"/figures/*.txt; do
    [ -f "$list" ] || continue
    set -- $(sed -n '1s/^# size \([0-9]*\) \([0-9]*\).*/\1 \2/p' "$list")
    # Exit status 6 would mean a call hit a known Wine defect: such a case must not be kept.
    "$tool" "$list" "${list%.txt}.png" "$1" "$2"
done
