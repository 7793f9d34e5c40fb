#!/bin/sh
# Takes the README's screenshots of pelmora-view on a power-flow case, from the real Qt Widgets
# backend under a virtual X server:
#   docs/pelmora-view-case118.png   examples/case118.m at fit
#   docs/pelmora-view-hover.png     bus 8 found by its name, the mouse on its bar
#   docs/pelmora-view-question.png  the same case without a colour file: the question for its
#                                   highest level, asked for real
#
# Needs the built viewer (make build) and, installed by hand (make test does not need them):
#   apt-get install xvfb imagemagick openbox xdotool
#
# Run from the repository's top directory: tools/pelmora-view/network-screenshot.sh [BUILD_DIR]
set -eu
BUILD=${1:-build}
VIEW=$BUILD/tools/pelmora-view/pelmora-view
[ -x "$VIEW" ] || { echo "screenshot: build the viewer first ($VIEW)" >&2; exit 1; }
if [ -z "${SCREENSHOT_INSIDE_X:-}" ]; then
    exec env SCREENSHOT_INSIDE_X=1 xvfb-run -a -s "-screen 0 1280x822x24 -dpi 96" "$0" "$@"
fi
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# Copies, so that nothing the viewer might save lands in the tree, and a home of its own.
mkdir "$WORK/bare"
cp examples/case118.m examples/Figure.TXT examples/Transmission.Fig "$WORK/"
cp examples/case118.m examples/Figure.TXT "$WORK/bare/"
export HOME="$WORK" XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK"
chmod 700 "$WORK"
openbox >/dev/null 2>&1 &
WM=$!
sleep 1

shot() { # NAME: waits for the picture to settle, then takes the screen
    sleep "${2:-4}"
    import -window root "docs/$1.png"
    echo "screenshot: docs/$1.png"
}

"$VIEW" "$WORK/case118.m" --voltage-colors "$WORK/Transmission.Fig" &
APP=$!
shot pelmora-view-case118
kill "$APP"

"$VIEW" "$WORK/case118.m" --voltage-colors "$WORK/Transmission.Fig" --find "Olive V1" &
APP=$!
sleep 4
# The found bus is in the middle of the view; the mouse goes to its bar, right of its middle.
WINDOW=$(xdotool search --sync --pid "$APP" --onlyvisible --name 'pelmora-view' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
# Below the menu bar and the find bar (50 pixels), above the status bar (22).
xdotool mousemove --window "$WINDOW" "$((WIDTH / 2 + 14))" "$((50 + (HEIGHT - 72) / 2))"
shot pelmora-view-hover 2
kill "$APP"

"$VIEW" "$WORK/bare/case118.m" &
APP=$!
shot pelmora-view-question
kill "$APP" "$WM" 2>/dev/null || true
