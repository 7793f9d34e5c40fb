#!/bin/sh
# Takes the README's screenshot of pelmora-view with the voltage colour dialog (281) open over
# the example diagram, from the real Qt Widgets backend under a virtual X server:
# docs/pelmora-view.png.
#
# Needs the built viewer (make build) and, installed by hand (make test does not need them):
#   apt-get install xvfb imagemagick openbox
# openbox gives the windows their title bars.
#
# Run from the repository's top directory: tools/pelmora-view/screenshot.sh [BUILD_DIR]
set -eu
BUILD=${1:-build}
VIEW=$BUILD/tools/pelmora-view/pelmora-view
[ -x "$VIEW" ] || { echo "screenshot: build the viewer first ($VIEW)" >&2; exit 1; }
if [ -z "${SCREENSHOT_INSIDE_X:-}" ]; then
    exec env SCREENSHOT_INSIDE_X=1 xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96" "$0" "$@"
fi
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# A copy of the examples, so that nothing the dialog might save lands in the tree, and a home
# of its own, so that the recent-files list stays out of the user's settings.
cp examples/substation.dia examples/Figure.TXT examples/Pelmora.Fig "$WORK/"
export HOME="$WORK" XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK"
chmod 700 "$WORK"
openbox >/dev/null 2>&1 &
WM=$!
sleep 1
"$VIEW" "$WORK/substation.dia" --edit-colors &
APP=$!
sleep 4
import -window root docs/pelmora-view.png
kill "$APP" "$WM" 2>/dev/null || true
echo "screenshot: docs/pelmora-view.png"
