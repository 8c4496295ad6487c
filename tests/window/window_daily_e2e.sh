#!/usr/bin/env bash
# The window as it is used every day: an idle window costs nothing whatever changes out
# of view; unsaved changes show in the title, quitting with them asks (each answer
# tried), and a killed window's recovery copy is offered back; a drag counts absolute and
# relative pointer motion alike; Escape closes menus and a click outside one only closes
# it; a second Save As takes the name typed, one in a small window shows its question's
# buttons and Keep It gives the name field the keyboard back; an open from the console asks
# first with unsaved changes; a message a box does not understand is
# reported; a selected box feeds the box placed under it; a double click in a message box
# selects the word under the pointer; scroll bars show only where the patcher is larger than
# the view; and on a grid of 500 boxes,
# hovering, dragging a value and moving a box cost little (CPU ticks of the process over
# the gesture), and what frames drew in part is what a whole frame draws.
# Usage: window_daily_e2e.sh BOXHOST FIXTURE_DIR EXAMPLES_DIR. Exits 77 (skipped)
# without Xvfb, xdotool or ImageMagick.
set -u
boxhost=$1
fixtures=$2
examples=$3
. "$(dirname "$0")/window_lib.sh"

blue="51 153 230"  # box a's background in the fixture
title() { xdotool getwindowname "$wid"; }
# The CPU ticks (user and system, 1/CLK_TCK s) boxhost used so far.
ticks() { sed -E 's/^[0-9]+ \(.*\) //' "/proc/$app_pid/stat" | awk '{ print $12 + $13 }'; }
hz=$(getconf CLK_TCK)
# Percent of one core boxhost used while running the command given.
cpu_during() {
  local t0 t1 s0 s1
  t0=$(ticks) s0=$(date +%s%N)
  "$@"
  t1=$(ticks) s1=$(date +%s%N)
  echo $(((t1 - t0) * 100 * 1000000000 / hz / (s1 - s0)))
}
console() {  # console COMMAND: types a command into the console's command line
  read -r cw ch < <(xdotool getwindowgeometry "$wid" |
    awk '/Geometry/ { sub("x", " ", $2); print $2 }')
  at $((cw / 2)) $((ch - 12)); xdotool click 1; sleep 0.2
  xdotool type --delay 15 "$1"; xdotool key Return; sleep 0.3
}
ends() {  # ends: boxhost ends by itself within 5 s with status 0
  for _ in $(seq 50); do kill -0 "$app_pid" 2> /dev/null || break; sleep 0.1; done
  kill -0 "$app_pid" 2> /dev/null && fail "boxhost did not end"
  wait "$app_pid"
  local status=$?
  app_pid=
  [ "$status" = 0 ] || fail "exit status $status"
}
runs() { sleep 0.5; kill -0 "$app_pid" 2> /dev/null || fail "the window closed: $1"; }

# ---- A drag counts the movement from the positions the events carry: absolute motion
# (as xdotool's mousemove, a tablet or a remote desktop sends it) and relative alike.
cp "$fixtures/window.json" "$tmp/window.json"
start_window "$tmp/window.json"
shot start
read -r ax ay aw ah < <(find_colour "$tmp/start.png" $blue)
[ -n "${ah:-}" ] || fail "box a is not in the window"
cx=$((ax + aw / 2)) cy=$((ay + ah / 2))
at "$cx" "$cy"
xdotool mousedown 1; sleep 0.2
for step in 1 2 3 4 5; do at "$cx" $((cy - 3 * step)); done
xdotool mouseup 1
wait_for '^a\.0: int 15$' out
grep -Eq '^a\.0: int (-|[2-9][0-9]|1[6-9])' "$tmp/out" &&
  fail "absolute motion jumped: $(grep '^a\.0' "$tmp/out" | tr '\n' ' ')"
at "$cx" "$cy"
xdotool mousedown 1; sleep 0.2
xdotool mousemove_relative -- 0 -10; sleep 0.2
xdotool mouseup 1
wait_for '^a\.0: int 25$' out

# ---- A message box sends what the number box has no method for: the console says so.
console "new m message @text foo"
console "connect m 0 b 0"
console "send m bang"
wait_for '^boxhost: window: b: no method foo$' err
console "attr m text 8 9"
console "send m bang"
wait_for '^boxhost: window: b: no method list$' err

# ---- Escape closes a menu, a box's menu and the list of keys; a click outside a menu
# only closes it.
console "undo"; console "undo"; console "undo"  # the message box and its cord go
at $((ax + 300)) "$cy"; xdotool click 1; sleep 0.2  # the keyboard to the canvas
xdotool key ctrl+e; sleep 0.3
shot plain
region="200x100+20+24"  # below the menu bar, whose item stays lit under the pointer
same_as_plain() {  # same_as_plain SHOT: the top left of the window looks as before
  convert "$tmp/plain.png" -crop "$region" +repage "$tmp/p1.png"
  convert "$tmp/$1.png" -crop "$region" +repage "$tmp/p2.png"
  compare -metric AE "$tmp/p1.png" "$tmp/p2.png" null: 2>&1 | cut -d' ' -f1
}
at 20 10; xdotool click 1; sleep 0.3  # the File menu
shot menu
[ "$(same_as_plain menu)" -gt 50 ] || fail "the File menu did not open"
xdotool key Escape; sleep 0.3
shot menu-closed
[ "$(same_as_plain menu-closed)" -le 10 ] || fail "Escape did not close the File menu"
xdotool key F1; sleep 0.3
shot keys
read -r sw sh < <(size_of "$tmp/keys.png")
convert "$tmp/plain.png" -crop "300x200+$((sw / 2 - 150))+$((sh / 2 - 100))" +repage "$tmp/k1.png"
convert "$tmp/keys.png" -crop "300x200+$((sw / 2 - 150))+$((sh / 2 - 100))" +repage "$tmp/k2.png"
[ "$(compare -metric AE "$tmp/k1.png" "$tmp/k2.png" null: 2>&1 | cut -d' ' -f1)" -gt 100 ] ||
  fail "F1 showed no list of keys"
xdotool key Escape; sleep 0.3
shot keys-closed
middle="300x200+$((sw / 2 - 150))+$((sh / 2 - 100))"
convert "$tmp/keys-closed.png" -crop "$middle" +repage "$tmp/k3.png"
[ "$(compare -metric AE "$tmp/k1.png" "$tmp/k3.png" null: 2>&1 | cut -d' ' -f1)" -le 10 ] ||
  fail "Escape did not close the list of keys"
# A box's menu opened on empty canvas, then a click on box a: the menu closes, and a is
# not selected by that click (its outline is not drawn); the next click selects it.
outline="41 120 235"
outlined() {  # outlined SHOT: the width of box a's outline in the shot (0 when none)
  convert "$tmp/$1.png" -crop "$((aw + 16))x$((ah + 16))+$((ax - 8))+$((ay - 8))" +repage \
    "$tmp/around-a.png"
  read -r _ _ w _ < <(find_colour "$tmp/around-a.png" $outline)
  echo "${w:-0}"
}
at $((ax + 200)) $((cy + 40)); xdotool click 3; sleep 0.3
at "$cx" "$cy"; xdotool click 1; sleep 0.4
shot after-menu-click
[ "$(outlined after-menu-click)" -le 2 ] || fail "the click that closed the menu selected box a"
xdotool click 1; sleep 0.4
shot selected
[ "$(outlined selected)" -ge "$aw" ] || fail "a click on box a did not select it"

# ---- Auto-patching: with a selected, Ctrl+3 puts a number box under it, fed from it.
xdotool key ctrl+3; sleep 0.3
console "send a 7"
wait_for '^number1\.0: int 7$' out

# ---- Help in a box's menu opens its class's help patcher in a window of its own.
at "$cx" "$cy"; xdotool click 3; sleep 0.4
at $((cx + 20)) $((cy + 35)); xdotool click 1
helper=
for _ in $(seq 50); do
  helper=$(pgrep -P "$app_pid" | head -n1)
  [ -n "$helper" ] && xdotool search --onlyvisible --pid "$helper" > /dev/null 2>&1 && break
  sleep 0.1
done
[ -n "$helper" ] || fail "Help opened no window"
hwid=$(xdotool search --onlyvisible --pid "$helper" | head -n1)
xdotool getwindowname "$hwid" | grep -q '^number-help.json - boxhost$' ||
  fail "the help window is $(xdotool getwindowname "$hwid")"
kill "$helper"
xdotool windowfocus "$wid"; sleep 0.3

# ---- Unsaved changes: the title marks them, undoing back to the saved state clears
# the mark; a quit asks, and Cancel keeps everything.
title | grep -q '^window.json\* \[edit\] - boxhost$' || fail "no mark of changes: $(title)"
at $((ax + 300)) "$cy"; xdotool click 1; sleep 0.2
xdotool key ctrl+z; sleep 0.3
title | grep -q '^window.json \[edit\] - boxhost$' || fail "the undo left the mark: $(title)"
xdotool key ctrl+shift+z; sleep 0.3
title | grep -q '^window.json\*' || fail "the redo shows no mark: $(title)"
xdotool key ctrl+q; runs "Ctrl+Q with unsaved changes did not ask"
xdotool key Escape; runs "Cancel closed the window"
title | grep -q '^window.json\*' || fail "Cancel lost the changes: $(title)"
# Discard: the window closes and the file is as it was.
xdotool key ctrl+q; runs "Ctrl+Q did not ask again"
xdotool key d
ends
cmp -s "$fixtures/window.json" "$tmp/window.json" || fail "Discard changed the file"

# Save: the window closes after saving.
start_window "$tmp/window.json"
xdotool key ctrl+e; at 300 200; xdotool key ctrl+3; sleep 0.3
xdotool key ctrl+q; runs "Ctrl+Q with unsaved changes did not ask"
xdotool key Return
wait_for "^saved $tmp/window.json\$" err
ends
grep -q '"number1"' "$tmp/window.json" || fail "Save did not save the new box"

# ---- A killed window leaves a recovery copy, offered back at the next start.
start_window "$tmp/window.json"
xdotool key ctrl+e; at 300 250; xdotool key ctrl+4; sleep 3.5
copy="$tmp/state/boxhost/recovery/$app_pid.json"
[ -s "$copy" ] || fail "no recovery copy after an edit: $(ls -R "$tmp/state")"
grep -q '"floatbox1"' "$copy" || fail "the recovery copy lacks the new box"
kill -9 "$app_pid"; wait "$app_pid" 2> /dev/null; app_pid=
start_window "$tmp/window.json"
xdotool key Return; sleep 0.5  # Recover
title | grep -q '^window.json\*' || fail "the recovered patcher shows no mark: $(title)"
[ -e "$copy" ] && fail "the old recovery copy is still there"
xdotool key ctrl+s
wait_for "^saved $tmp/window.json\$" err
grep -q '"floatbox1"' "$tmp/window.json" || fail "the recovered box was not saved"
quit_window
[ -z "$(ls -A "$tmp/state/boxhost/recovery")" ] || fail "a clean quit left a recovery copy"

# ---- A second Save As takes the name typed, not the old one with it.
start_window "$tmp/window.json"
xdotool key ctrl+shift+s; sleep 0.4
xdotool type --delay 10 "$tmp/third.json"; xdotool key Return
wait_for "^saved $tmp/third.json\$" err
xdotool key ctrl+shift+s; sleep 0.4
xdotool type --delay 10 "$tmp/fourth.json"; xdotool key Return
wait_for "^saved $tmp/fourth.json\$" err
title | grep -q '^fourth.json - boxhost$' || fail "the title after Save As: $(title)"
quit_window

# ---- In a small window, Save As over a file that exists asks with its buttons in sight;
# after Keep It, the name field has the keyboard again and takes another name.
start_window "$tmp/window.json"
xdotool windowsize "$wid" 400 300; sleep 0.5
xdotool key ctrl+shift+s; sleep 0.4
xdotool key Return; sleep 0.4  # window.json, proposed, exists
shot replace
# The buttons (one colour) of the dialog's lowest row of buttons: Replace and Keep It.
read -r kx ky < <(convert "$tmp/replace.png" -alpha off -fill black +opaque "rgb(230,230,232)" \
  -fill white -opaque "rgb(230,230,232)" -compress none pbm:- | python3 -c '
import sys
words = sys.stdin.read().split()
w, h = int(words[1]), int(words[2])
bits = words[3:]
rows = [[bits[y * w + x] == "0" for x in range(w)] for y in range(h)]  # 0: the colour
ys = [y for y in range(h) if sum(rows[y]) >= 8]
if not ys:
    sys.exit(0)
band = [ys[-1]]  # the lowest run of rows with button pixels
while band[0] - 1 in ys:
    band.insert(0, band[0] - 1)
middle = rows[band[1]] if len(band) > 1 else rows[band[0]]  # above the labels
runs, x = [], 0
while x < w:
    if middle[x]:
        start = x
        while x < w and middle[x]:
            x += 1
        if x - start >= 20:
            runs.append((start, x))
    x += 1
# Both buttons, whole and in the window: Keep It is the one at the right.
if len(runs) >= 2 and len(band) >= 12 and band[-1] < h - 3:
    print((runs[-1][0] + runs[-1][1]) // 2, band[len(band) // 2])
')
[ -n "${ky:-}" ] || fail "the small window does not show the Replace and Keep It buttons whole"
at "$kx" "$ky"; xdotool click 1; sleep 0.3
xdotool type --delay 10 "$tmp/kept.json"; xdotool key Return
wait_for "^saved $tmp/kept.json\$" err
quit_window

# ---- A console's open asks first while there are unsaved changes: Cancel keeps the
# patcher and its changes, Discard opens the other file.
cp "$fixtures/window.json" "$tmp/other.json"
start_window "$tmp/window.json"
xdotool key ctrl+e; at 300 200; xdotool key ctrl+3; sleep 0.3
console "open $tmp/other.json"; runs "open with unsaved changes"
xdotool key Escape; sleep 0.3
title | grep -q '^window.json\* \[edit\] - boxhost$' ||
  fail "Cancel did not keep the patcher: $(title)"
console "open $tmp/other.json"
xdotool key d; sleep 0.3
title | grep -q '^other.json - boxhost$' || fail "Discard did not open the other file: $(title)"
quit_window

# ---- A double click in a message box opens its text with the word under the pointer
# selected, and one while it is edited selects the word there: what is typed replaces it.
"$boxhost" -e "new m message @text set 55 bang @patching_rect 40 40 120 24" \
  -e "save $tmp/message.json" > /dev/null || fail "no patcher with a message box"
start_window "$tmp/message.json"
xdotool key ctrl+e; sleep 0.3
shot message
convert "$tmp/message.png" -crop 400x80+0+30 +repage "$tmp/message-canvas.png"  # no menus
read -r mx my mw mh < <(find_colour "$tmp/message-canvas.png" 51 51 51)
[ -n "${mh:-}" ] || fail "the message box is not in the window"
my=$((my + 30))
at $((mx + 9)) $((my + mh / 2)); xdotool click --repeat 2 --delay 80 1; sleep 0.3
xdotool type --delay 20 "max"
at $((mx + mw - 10)) $((my + mh / 2)); xdotool click --repeat 2 --delay 80 1; sleep 0.3
xdotool type --delay 20 "7"; xdotool key Return; sleep 0.3
console "get m text"
wait_for '^m text max 55 7$' out
xdotool key ctrl+q; runs "Ctrl+Q with the edit unsaved did not ask"
xdotool key d
ends

# ---- A scroll bar shows only where the patcher is larger than the view: a patcher
# taller than the window, and narrow, gets a vertical bar alone.
python3 - "$tmp/tall.json" <<'TALL'
import json, sys
boxes = [{"id": "t%d" % i, "class": "number",
          "attributes": {"patching_rect": [20, 20 + 40 * i, 50, 24]}} for i in range(30)]
json.dump({"boxes": boxes, "lines": []}, open(sys.argv[1], "w"))
TALL
start_window "$tmp/tall.json"
shot tall
# The bars' grips, of one colour exactly.
read -r gw gh < <(convert "$tmp/tall.png" -alpha off -fill black +opaque "rgb(179,181,186)" \
  -fill white -opaque "rgb(179,181,186)" -format '%@' info: 2> /dev/null |
  sed -E 's/^([0-9]+)x([0-9]+).*/\1 \2/')
[ -n "${gh:-}" ] || fail "the tall patcher shows no scroll bar"
[ "$gw" -le 20 ] && [ "$gh" -ge 100 ] ||
  fail "the tall, narrow patcher shows a bar across: grips in ${gw}x${gh} pixels"
quit_window

# ---- Idle costs nothing: a box that changes outside the view (zoomed in six times) is
# not painted again and again.
start_window "$examples/demo.json"
at 300 60; xdotool click 1; sleep 0.2
xdotool key ctrl+plus ctrl+plus ctrl+plus ctrl+plus ctrl+plus ctrl+plus; sleep 0.3
console "send in 5"
wait_for '^in\.0: int 5$' out
at 5 5; sleep 0.5
idle=$(cpu_during sleep 3)
[ "$idle" -le 5 ] || fail "the idle window used ${idle}% of a core after a change out of view"
quit_window

# ---- A patcher of 500 boxes and 715 cords: hovering and moving a box cost little.
python3 - "$tmp/grid.json" <<'GRID'
import json, sys
# Each box feeds the one under it, and in every other row the one at its right too.
cols, rows = 25, 20
boxes = [{"id": "n%d" % (r * cols + c), "class": "number",
          "attributes": {"patching_rect": [20 + 60 * c, 20 + 36 * r, 50, 24]}}
         for r in range(rows) for c in range(cols)]
cord = lambda a, b: {"from": ["n%d" % a, 0], "to": ["n%d" % b, 0]}
lines = []
for r in range(rows):
    for c in range(cols):
        if r + 1 < rows:
            lines.append(cord(r * cols + c, (r + 1) * cols + c))
        if r % 2 == 0 and c + 1 < cols:
            lines.append(cord(r * cols + c, r * cols + c + 1))
# A box d of its own lies over one of the grid's, feeding nothing: dragging its value
# prints a line a step.
boxes.append({"id": "d", "class": "number", "attributes": {"patching_rect": [500, 128, 50, 24]}})
json.dump({"boxes": boxes, "lines": lines}, open(sys.argv[1], "w"))
GRID
start_window "$tmp/grid.json"
sweep() {  # sweep X Y DX DY: 100 steps of the pointer, 10 ms apart
  local cmd=() i
  for i in $(seq 100); do
    cmd+=(mousemove --window "$wid" $(($1 + i * $3)) $(($2 + i * $4)) sleep 0.01)
  done
  xdotool "${cmd[@]}"
}
hover=$(cpu_during sweep 60 60 3 2)
at 525 162; xdotool mousedown 1  # box d, in run mode: its value goes up 100 steps
drag=$(cpu_during sweep 525 162 0 -1)
xdotool mouseup 1
wait_for '^d\.0: int 100$' out
# What frames drew only in part (the console's log a few times a second, the box at each
# step) is what a whole frame draws: the window is resized and back, and looks the same.
at 5 5; shot drawn-in-part
read -r ww wh < <(xdotool getwindowgeometry "$wid" |
  awk '/Geometry/ { sub("x", " ", $2); print $2 }')
xdotool windowsize "$wid" $((ww - 1)) "$wh"; sleep 0.4
xdotool windowsize "$wid" "$ww" "$wh"; sleep 0.4
shot drawn-whole
differ=$(compare -metric AE "$tmp/drawn-in-part.png" "$tmp/drawn-whole.png" null: 2>&1 |
  cut -d' ' -f1)
[ "$differ" -le 10 ] || fail "after a drag, $differ pixels differ from what a whole frame draws"
xdotool key ctrl+e; sleep 0.3
at 100 60; xdotool mousedown 1  # box n1, in edit mode: it moves
move=$(cpu_during sweep 100 60 2 2)
xdotool mouseup 1
echo "500 boxes: hovering ${hover}%, dragging a value ${drag}%, moving a box ${move}% of a core"
[ "$hover" -le 20 ] || fail "hovering over 500 boxes used ${hover}% of a core"
[ "$drag" -le 25 ] || fail "dragging a value among 500 boxes used ${drag}% of a core"
[ "$move" -le 45 ] || fail "moving a box among 500 used ${move}% of a core"
xdotool key ctrl+z; sleep 0.2
quit_window
echo "ok"
