#!/usr/bin/env bash
# Building a patch in the window end to end: from an empty window in edit mode, xdotool
# places two number boxes and a message box `set 42`, connects the message to the first
# and the first to the second, then in run mode clicks the message and drags the first
# box; the second box's value is read from the console and from the screenshot's
# pixels. Ctrl+Z takes the last cord back; the inspector sets the first box's format
# to Hex; saving twice, and saving what was opened, gives the same bytes.
# Usage: window_edit_e2e.sh BOXHOST. Exits 77 (skipped) without Xvfb or xdotool.
set -u
boxhost=$1
. "$(dirname "$0")/window_lib.sh"

title() { xdotool getwindowname "$wid"; }
# The background of the canvas in run mode.
canvas_bg="rgb(238,238,235)"

# A box of the number class as `png` draws it, value and settings given: what the
# window must show inside the box.
reference() {  # reference FILE ATTRIBUTES... (as for new) -- VALUE
  local file=$1; shift
  local attrs=()
  while [ "$1" != -- ]; do attrs+=("$1"); shift; done
  "$boxhost" -e "new r number ${attrs[*]}" -e "send r $2" -e "png r $file" > /dev/null ||
    fail "no reference picture"
}
# The number of pixels that differ between the inside of the box at window X, Y of the
# screenshot SHOT and the same part of the picture REF (the port marks on the box's
# edges are the window's own).
differs() {  # differs SHOT X Y REF
  convert "$1" -crop "44x16+$(($2 + 3))+$(($3 + 4))" +repage "$tmp/crop.png"
  convert "$4" -crop "44x16+3+4" +repage "$tmp/ref-crop.png"
  compare -metric AE "$tmp/crop.png" "$tmp/ref-crop.png" null: 2>&1 | cut -d' ' -f1
}

# ---- An empty window opens in edit mode.
launch --
title | grep -q '\[edit\]' || fail "an empty window is not in edit mode: $(title)"

# Ctrl+3 puts a number box at the pointer (window coordinates are the box's corner), Ctrl+2
# a message box to type into; Escape first selects nothing (with one box selected, the new
# box would go under it).
n1x=100 n1y=80 n2x=100 n2y=180 mx=220 my=30
at $n1x $n1y; xdotool key ctrl+3 Escape
at $n2x $n2y; xdotool key ctrl+3 Escape
at $mx $my; xdotool key ctrl+2; sleep 0.2
xdotool type --delay 20 "set 42"; xdotool key Return; sleep 0.2
# Ctrl+1: an object box makes the class typed into it, with its attributes; a name that
# makes nothing stays as the typed words, and the console says why.
at 300 120; xdotool key Escape ctrl+1; sleep 0.1
xdotool type --delay 15 "number @format 3"; xdotool key Return; sleep 0.2
at 300 170; xdotool key Escape ctrl+1; sleep 0.1
xdotool type --delay 15 "frob 1"; xdotool key Return
wait_for "^boxhost: window: frob 1: unknown class 'frob'\$" err
shot placed
# Cords: from the message's outlet (its bottom-left corner) to the first box, and from the
# first box's outlet to the second box.
at $((mx + 3)) $((my + 20)); xdotool mousedown 1; sleep 0.1
at $((n1x + 30)) $((n1y + 8)); at $((n1x + 25)) $((n1y + 10)); xdotool mouseup 1; sleep 0.2
at $((n1x + 3)) $((n1y + 22)); xdotool mousedown 1; sleep 0.1
at $((n2x + 30)) $((n2y + 8)); at $((n2x + 25)) $((n2y + 10)); xdotool mouseup 1; sleep 0.2
shot edit-mode

# ---- Run mode: the message sets the first box, a drag sends it on to the second.
xdotool key ctrl+e; sleep 0.2
title | grep -q '\[edit\]' && fail "Ctrl+E did not leave edit mode: $(title)"
at $((mx + 15)) $((my + 10)); xdotool click 1
wait_for '^message1\.0: set 42$' out
at $((n1x + 25)) $((n1y + 12)); xdotool mousedown 1; sleep 0.2
xdotool mousemove_relative -- 0 -10; sleep 0.2
xdotool mouseup 1
wait_for '^number1\.0: int 52$' out
wait_for '^number2\.0: int 52$' out
read -r win_w win_h < <(size_of "$tmp/edit-mode.png")
at $((win_w / 3)) $((win_h - 12)); xdotool click 1; sleep 0.2  # the console's command line
xdotool type --delay 15 "getvalueof number2"; xdotool key Return
wait_for '^number2 value 52$' out
shot run-mode
reference "$tmp/ref52.png" -- 52
d=$(differs "$tmp/run-mode.png" $n2x $n2y "$tmp/ref52.png")
[ "$d" -le 4 ] 2> /dev/null || fail "the second box does not show 52 ($d pixels differ)"

# ---- Ctrl+Z takes back the last cord: it is no longer drawn, and nothing goes along it.
at $((n1x + 200)) $((n1y + 60)); xdotool click 1; sleep 0.1  # the keyboard to the canvas
xdotool key ctrl+z; sleep 0.3
shot undone
between=$(convert "$tmp/undone.png" -crop "8x60+$n1x+$((n1y + 35))" +repage -fuzz 2% -fill black \
  +opaque "$canvas_bg" -fill white -opaque "$canvas_bg" -format '%[fx:mean]' info:)
[ "$between" = 1 ] || fail "the cord is still drawn after Ctrl+Z (mean $between)"
at $((n1x + 25)) $((n1y + 12)); xdotool mousedown 1; sleep 0.2
xdotool mousemove_relative -- 0 -5; sleep 0.2
xdotool mouseup 1
wait_for '^number1\.0: int 57$' out
sleep 0.3
grep -q '^number2\.0: int 57$' "$tmp/out" && fail "the undone cord still carries messages"

# ---- The inspector sets the first box's format to Hex.
xdotool key ctrl+e; sleep 0.1
at $((n1x + 25)) $((n1y + 12)); xdotool click 1; sleep 0.1  # selects the box
xdotool key ctrl+i; sleep 0.5
shot inspector
read -r win_w win_h < <(size_of "$tmp/inspector.png")
# The inspector's group headings are bands of one colour down its left part (bands); the
# third is "Appearance", whose last row is the Display Format menu, just above the fourth.
col=$((win_w - 200))
mapfile -t heads < <(bands "$tmp/inspector.png" $col)
[ ${#heads[@]} -ge 4 ] || fail "the inspector shows ${#heads[@]} groups, not its 6"
read -r fourth_top _ <<< "${heads[3]}"
at $((win_w - 90)) $((fourth_top - 19)); xdotool click 1; sleep 0.4  # opens the menu
shot format-menu
# The menu marks the format in force with the heading colour (a band that the headings'
# column does not have); Hex is the next item.
mapfile -t marks < <(bands "$tmp/format-menu.png" $((win_w - 40)))
picked=
for m in "${marks[@]}"; do
  read -r top bottom <<< "$m"
  heading=
  for h in "${heads[@]}"; do
    read -r htop _ <<< "$h"
    [ $((top - htop)) -ge -2 ] && [ $((top - htop)) -le 2 ] && heading=1
  done
  [ -z "$heading" ] && picked=$bottom
done
[ -n "$picked" ] || fail "the Display Format menu did not open"
at $((win_w - 90)) $((picked + 9)); xdotool click 1; sleep 0.4
shot hex
reference "$tmp/ref-hex.png" @format 1 -- 57
d=$(differs "$tmp/hex.png" $n1x $n1y "$tmp/ref-hex.png")
[ "$d" -le 4 ] 2> /dev/null || fail "the first box does not show 57 in Hex ($d pixels differ)"

# ---- Saving: Ctrl+S asks for a name, saves; again gives the same bytes, and so does
# saving what was opened from it.
xdotool key ctrl+s; sleep 0.4
xdotool key ctrl+a; xdotool type --delay 10 "$tmp/kept.json"  # a K once cancelled the dialog
shot save-as
xdotool key Return
wait_for "^saved $tmp/kept.json\$" err
cp "$tmp/kept.json" "$tmp/first.json"
xdotool key ctrl+s
for _ in $(seq 50); do [ "$(grep -c '^saved ' "$tmp/err")" -ge 2 ] && break; sleep 0.1; done
cmp -s "$tmp/first.json" "$tmp/kept.json" || fail "a second save changed the file"
quit_window
"$boxhost" --open "$tmp/kept.json" -e "save $tmp/again.json" -e "get message1 text" \
  -e "get number1 format" -e "get number3 format" > "$tmp/reopened" ||
  fail "the saved patcher does not open"
cmp -s "$tmp/kept.json" "$tmp/again.json" || fail "save, open, save changed the file"
expected=$(printf 'message1 text set 42\nnumber1 format 1\nnumber3 format 3')
[ "$(cat "$tmp/reopened")" = "$expected" ] ||
  fail "the saved patcher reads back as: $(cat "$tmp/reopened")"
grep -q '"class": "uncreated"' "$tmp/kept.json" || fail "the uncreated box was not saved"
echo "ok"
