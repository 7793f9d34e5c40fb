#!/bin/sh
# Takes the README's screenshots of the voltage colour dialog (281, with enough rows to scroll)
# and the range dialog (282) from the real Qt Widgets backend, through `pelmora edit`, under a
# virtual X server: docs/voltcolor-dialog.png and docs/voltprop-dialog.png; the colour chooser,
# the DC button's tooltip, the question before unsaved changes go, and dialog 281 at scale
# factor 2 (docs/color-chooser.png, dc-tooltip.png, unsaved-question.png,
# voltcolor-dialog-2x.png).
#
# Needs the built tool (make build) and, installed by hand (make test does not need them):
#   apt-get install xvfb imagemagick xdotool openbox
# openbox gives the windows their title bars; without it the pictures show no captions.
#
# Run from the repository's top directory: tools/screenshots.sh [BUILD_DIR]
set -eu
BUILD=${1:-build}
TOOL=$BUILD/tools/pelmora/pelmora
[ -x "$TOOL" ] || { echo "screenshots: build the tool first ($TOOL)" >&2; exit 1; }
if [ -z "${SCREENSHOTS_INSIDE_X:-}" ]; then
    exec env SCREENSHOTS_INSIDE_X=1 xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" "$0" "$@"
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# A home of its own: the colour chooser keeps its custom colours in Qt's settings.
export HOME="$WORK" XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK"
chmod 700 "$WORK"
# A table of 20 ranges, more than the list shows at once. The file: magic, DC and default
# colours, count, then per range upper and lower limit (floats), colour and width (16 bits).
python3 - "$WORK/table.Fig" <<'PY'
import struct, sys
rows = [(1000, 800, 5), (750, 700, 5), (500, 480, 4), (330, 300, 3), (220, 200, 3),
        (150, 130, 3), (110, 66, 2), (63, 60, 2), (35, 30, 2), (20, 18, 2), (15, 11, 1),
        (10.5, 6, 1), (3.3, 3, 1), (1, 0.4, 1), (0.38, 0.22, 1), (0.2, 0.1, 0),
        (0.09, 0.05, 0), (0.04, 0.03, 0), (0.02, 0.015, 0), (0.01, 0, 0)]
colors = [0x308A20, 0x1040E0, 0xD85A1E, 0xB02C60, 0x6000C0, 0x17A0D4, 0x808000, 0x2B5A8B]
data = struct.pack('<IIII', 0xBD981217, 0xF0B000, 0xA0A0A0, len(rows))
for i, (upper, lower, width) in enumerate(rows):
    data += struct.pack('<ffIH', upper, lower, colors[i % len(colors)], width)
open(sys.argv[1], 'wb').write(data)
PY

command -v openbox >/dev/null && { openbox >/dev/null 2>&1 & sleep 1; }
"$TOOL" edit "$WORK/table.Fig" &
EDITOR_PID=$!
sleep 2
# Dialog 281: the fourth row selected, the list scrolled by a few rows.
xdotool key Down Down Down
for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17; do xdotool key Down; done
xdotool key Home Down Down Down
sleep 0.5
import -window root "$WORK/281.png"
# Dialog 282 over it: Add (Alt+A), limits typed, the width list left as it is.
xdotool key alt+a
sleep 1
xdotool type --delay 50 "45"
xdotool key Tab Tab Tab Tab
xdotool type --delay 50 "40"
sleep 0.5
import -window root "$WORK/282.png"
xdotool key Escape
sleep 0.5
xdotool key Escape
wait "$EDITOR_PID" || true

# The colour chooser of the default colour (Alt+F), in Qt's Chinese, then Esc.
"$TOOL" edit "$WORK/table.Fig" &
EDITOR_PID=$!
sleep 2
WIN=$(xdotool search --name "电压颜色管理" | head -1)
xdotool key alt+f
sleep 1
import -window root "$WORK/chooser.png"
xdotool key Escape
sleep 0.5
# The tooltip of the DC colour button: the pointer over it. The button sits at 182,159 (53 x 14)
# of the template's 241 x 197 dialog units; the dialog's client area is the window xwininfo
# measures.
X=$(xwininfo -id "$WIN" | awk '/Absolute upper-left X/ {print $4}')
Y=$(xwininfo -id "$WIN" | awk '/Absolute upper-left Y/ {print $4}')
WIDTH=$(xwininfo -id "$WIN" | awk '/Width:/ {print $2}')
HEIGHT=$(xwininfo -id "$WIN" | awk '/Height:/ {print $2}')
at() { echo $((X + $1 * WIDTH / 241)) $((Y + $2 * HEIGHT / 197)); }
xdotool mousemove $(at 200 164)
sleep 0.3
xdotool mousemove $(at 208 166)
sleep 2
import -window root "$WORK/tooltip.png"
# A row deleted, then Esc: the question before the change is lost.
xdotool mousemove $(at 80 33) click 1
xdotool key Delete
sleep 0.3
xdotool key Escape
sleep 1
import -window root "$WORK/box.png"
xdotool key n
wait "$EDITOR_PID" || true

# Dialog 281 at scale factor 2: a list painted at the device's pixels.
QT_SCALE_FACTOR=2 "$TOOL" edit "$WORK/table.Fig" &
EDITOR_PID=$!
sleep 2
import -window root "$WORK/281-2x.png"
xdotool key Escape
wait "$EDITOR_PID" || true

mkdir -p docs
convert "$WORK/chooser.png" -trim +repage docs/color-chooser.png
convert "$WORK/tooltip.png" -trim +repage docs/dc-tooltip.png
convert "$WORK/box.png" -bordercolor black -border 1 -trim +repage docs/unsaved-question.png
convert "$WORK/281-2x.png" -trim +repage docs/voltcolor-dialog-2x.png
# The root window is black around the dialogs: trim it away.
convert "$WORK/281.png" -trim +repage docs/voltcolor-dialog.png
convert "$WORK/282.png" -trim +repage docs/voltprop-dialog.png
echo "screenshots: docs/voltcolor-dialog.png docs/voltprop-dialog.png docs/color-chooser.png" \
    "docs/dc-tooltip.png docs/unsaved-question.png docs/voltcolor-dialog-2x.png"
