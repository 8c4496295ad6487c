#!/usr/bin/env bash
# The external in Pd with its GUI: Pd opens number-help.pd on a private X server,
# xdotool drags the first [number], types into the first [floatbox] and clicks the
# message that shows 60 in every display format, types into the box that the message
# select gave the keyboard, and the test
# checks what Pd's console printed (the help patch prints both), that the screen shows
# the box's picture before and after and that the box is drawn again at zoom 2. Then a
# subpatch of gui/number-gui-hidden.pd opens: its box, changed while the window was
# closed, must show its number.
# Usage: gui_test.sh PD LIBRARY_DIR HELP_PATCH PLUGIN_DIR. Exits 77 (skipped) when Pd,
# its GUI, Xvfb, xdotool or ImageMagick is missing. With NUMBER_PD_GUI_SHOTS=DIR the
# screenshots are kept there (before.png, after.png, dialog.png, hex.png, undone.png,
# zoom2.png, selected.png, hidden.png), also when the test fails.
set -u
pd=$1
library=$2
help=$3
plugins=$4

for tool in "$pd" wish Xvfb xdotool import convert; do
  if ! command -v "$tool" > /dev/null; then echo "skipped: $tool is missing"; exit 77; fi
done

tmp=$(mktemp -d)
xvfb_pid=
pd_pid=
cleanup() {
  if [ -n "$pd_pid" ]; then
    kill "$pd_pid" 2> /dev/null
    for _ in $(seq 30); do kill -0 "$pd_pid" 2> /dev/null || break; sleep 0.1; done
    kill -9 "$pd_pid" 2> /dev/null
  fi
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

keep_shots() {
  if [ -n "${NUMBER_PD_GUI_SHOTS:-}" ]; then
    mkdir -p "$NUMBER_PD_GUI_SHOTS" && cp "$tmp"/*.png "$NUMBER_PD_GUI_SHOTS"/ 2> /dev/null
  fi
  return 0
}
fail() {
  echo "FAIL: $*"
  echo "--- Pd's console:"; cat "$tmp/console"
  keep_shots
  exit 1
}

# Waits up to 10 s for a line matching the extended regex in FILE.
wait_for() {
  for _ in $(seq 100); do
    grep -Eq -- "$1" "$2" 2> /dev/null && return 0
    sleep 0.1
  done
  fail "no line matching '$1' in $(basename "$2")"
}

# A private X server on a display it picks itself, large enough for the help patch.
Xvfb -displayfd 3 -screen 0 1024x1000x24 -nolisten tcp 3> "$tmp/display" 2> "$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || { cat "$tmp/xvfb.log"; echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$tmp/display")"

export NUMBER_PD_GUI_REPORT=$tmp/report
"$pd" -noprefs -nostdpath -stderr -path "$library" -path "$plugins" -open "$help" \
  -open "$plugins/number-gui-hidden.pd" > "$tmp/stdout" 2> "$tmp/console" &
pd_pid=$!
wait_for '^number-help\.pd -?[0-9]+ -?[0-9]+$' "$tmp/report"
sleep 0.5

# The screen position of a patch point: the canvas origin the GUI reports, plus the
# point times the zoom.
origin() { grep '^number-help\.pd ' "$tmp/report" | head -n1; }
screen_x() { echo $(($(origin | cut -d' ' -f2) + $1)); }
screen_y() { echo $(($(origin | cut -d' ' -f3) + $1)); }
# The patch position "X Y" of the help patch's first box of kind $1 (obj, msg) whose
# text is $2.
position_of() {
  awk -v kind="$1" -v text="$2;" '$1 == "#X" && $2 == kind && $5 == text { print $3, $4; exit }' \
    "$help"
}
read -r main_x main_y <<< "$(position_of obj number)"
read -r float_x float_y <<< "$(position_of obj floatbox)"
[ -n "$main_x" ] && [ -n "$float_x" ] || fail "no [number] or [floatbox] in $help"

shot() { import -window root "$tmp/$1"; }
# The number of pixels darker than mid grey in a region "WxH+X+Y" of a screenshot.
dark_pixels() {
  convert "$tmp/$1" -crop "$2" +repage -colorspace Gray -threshold 50% -negate \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}

shot before.png
# The box is drawn: its picture (background, triangle, text) inside its border.
box_region="40x15+$(screen_x $((main_x + 3)))+$(screen_y $((main_y + 3)))"
[ "$(dark_pixels before.png "$box_region")" -gt 10 ] || fail "no picture of the box at $box_region"

# Drag the box up by 30 pixels: it counts up to 30, printed by [print number].
xdotool mousemove "$(screen_x $((main_x + 30)))" "$(screen_y $((main_y + 10)))" mousedown 1
for _ in $(seq 10); do xdotool mousemove_relative -- 0 -3; sleep 0.02; done
xdotool mouseup 1
wait_for '^number: 30$' "$tmp/console"

# Click the float box and type a number: Return sends it.
xdotool mousemove "$(screen_x $((float_x + 30)))" "$(screen_y $((float_y + 10)))" click 1
sleep 0.2
xdotool type --delay 50 "2.5"
xdotool key Return
wait_for '^floatbox: 2\.5$' "$tmp/console"

# The message 60 reaches a box of every display format.
read -r sixty_x sixty_y <<< "$(position_of msg 60)"
[ -n "$sixty_x" ] || fail "no message 60 in $help"
xdotool mousemove "$(screen_x $((sixty_x + 8)))" "$(screen_y $((sixty_y + 8)))" click 1
wait_for '^floatbox: 60$' "$tmp/console"

# The message select gives its box the keyboard: typing reaches it without a click.
read -r select_x select_y <<< "$(position_of msg select)"
[ -n "$select_x" ] || fail "no message select in $help"
xdotool mousemove "$(screen_x $((select_x + 10)))" "$(screen_y $((select_y + 8)))" click 1
sleep 0.2
xdotool type --delay 50 "57"
xdotool key Return
wait_for '^messages: 57$' "$tmp/console"
sleep 0.5
shot after.png
# How many pixels differ between two regions "WxH+X+Y" of screenshots: SHOT REGION SHOT
# REGION. The crops go through files: ImageMagick's policy refuses to read pipes by name.
differing_pixels() {
  convert "$tmp/$1" -crop "$2" +repage "$tmp/crop1.png"
  convert "$tmp/$3" -crop "$4" +repage "$tmp/crop2.png"
  compare -metric AE "$tmp/crop1.png" "$tmp/crop2.png" null: 2>&1
}
differ=$(differing_pixels before.png "$box_region" after.png "$box_region")
[[ $differ =~ ^[0-9]+$ ]] || fail "cannot compare the screenshots: $differ"
[ "$differ" -gt 0 ] || fail "the dragged box looks the same after the drag"

# The properties dialog: right-click the dragged box, Properties; its Display Format
# becomes Hex through the dialog's menu, OK closes it, the box shows hex; Pd's undo takes
# the change back as one step.
dialog_at() { grep "^$1 $2 " "$tmp/report" | tail -n1 | awk '{ print $(NF-1), $NF }'; }
xdotool mousemove "$(screen_x $((main_x + 30)))" "$(screen_y $((main_y + 10)))" click 3
sleep 0.3
xdotool mousemove_relative 25 10 click 1
wait_for '^dialog format ' "$tmp/report"
sleep 0.3
shot dialog.png
read -r fx fy <<< "$(dialog_at dialog format)"
xdotool mousemove "$fx" "$fy" click 1
wait_for '^menu format 1 ' "$tmp/report"
read -r hx hy <<< "$(grep '^menu format 1 ' "$tmp/report" | tail -n1 | cut -d' ' -f4,5)"
xdotool mousemove "$hx" "$hy" click 1
sleep 0.3
read -r ox oy <<< "$(dialog_at dialog ok)"
xdotool mousemove "$ox" "$oy" click 1
sleep 1
shot hex.png
[ "$(differing_pixels after.png "$box_region" hex.png "$box_region")" -gt 0 ] ||
  fail "the box looks the same after its Display Format became Hex in the dialog"
xdotool mousemove "$(screen_x 400)" "$(screen_y 700)" key ctrl+z
sleep 1
shot undone.png
# Pd's undo of a property change makes the object again from its text, as it does for
# its own boxes: the decimal box of the first screenshot, its number 0.
[ "$(differing_pixels before.png "$box_region" undone.png "$box_region")" = 0 ] ||
  fail "undo did not bring back the box's decimal display"
xdotool key ctrl+e

# Zoom 2: Pd draws the canvas again, and the box is painted at twice the size.
xdotool key ctrl+plus
sleep 1
shot zoom2.png
zoomed="80x30+$(screen_x $((2 * main_x + 6)))+$(screen_y $((2 * main_y + 6)))"
[ "$(dark_pixels zoom2.png "$zoomed")" -gt 40 ] || fail "no picture of the box at zoom 2"

# In edit mode a click selects the box: its border turns blue, and only then.
blue_pixels() {  # blue_pixels SHOT: those of the box and its border at zoom 2
  convert "$tmp/$1" -crop "130x50+$(screen_x $((2 * main_x - 4)))+$(screen_y $((2 * main_y - 4)))" \
    +repage -alpha off -fuzz 20% -fill black +opaque blue -fill white -opaque blue \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}
[ "$(blue_pixels zoom2.png)" = 0 ] || fail "the box is drawn blue before it is selected"
xdotool mousemove "$(screen_x 700)" "$(screen_y 800)" click 1 key ctrl+e
sleep 0.3
xdotool mousemove "$(screen_x $((2 * main_x + 30)))" "$(screen_y $((2 * main_y + 10)))" click 1
sleep 0.5
shot selected.png
[ "$(blue_pixels selected.png)" -gt 40 ] || fail "the selected box's border is not blue"

# A box whose window was closed when its number changed shows that number once the
# window opens: number-gui-hidden.pd sends 42 at load to its own box (shown) and to the
# first box of its subpatch "hidden" (not shown); the subpatch's second box keeps 0.
wait_for '^number-gui-hidden\.pd ' "$tmp/report"
window_x() { echo $(($(grep "^$1 " "$tmp/report" | head -n1 | cut -d' ' -f2) + $2)); }
window_y() { echo $(($(grep "^$1 " "$tmp/report" | head -n1 | cut -d' ' -f3) + $2)); }
xdotool mousemove "$(window_x number-gui-hidden.pd 18)" "$(window_y number-gui-hidden.pd 178)" \
  click 1
wait_for '^hidden ' "$tmp/report"
sleep 0.5
shot hidden.png
# The region of the picture of the box at patch point (10, Y) of window W: W Y.
box_at() { echo "44x15+$(window_x "$1" 13)+$(window_y "$1" $(($2 + 3)))"; }
[ "$(dark_pixels hidden.png "$(box_at hidden 130)")" -gt 10 ] ||
  fail "no picture of the box in the opened subpatch"
[ "$(differing_pixels hidden.png "$(box_at number-gui-hidden.pd 130)" hidden.png \
  "$(box_at hidden 130)")" = 0 ] ||
  fail "the box changed while its window was closed does not show its number"
[ "$(differing_pixels hidden.png "$(box_at hidden 60)" hidden.png "$(box_at hidden 130)")" != 0 ] ||
  fail "the boxes of 42 and of 0 look the same"

if grep -q '^error' "$tmp/console"; then fail "Pd reported errors"; fi
keep_shots
echo "ok: drawn, dragged, typed into, zoomed and opened in Pd's GUI"
