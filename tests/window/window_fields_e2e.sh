#!/usr/bin/env bash
# The window's text fields end to end. Every kind of inspector field (a whole number with
# its - and + buttons, a float, one of several numbers, a value as atoms, a symbol) is
# typed into and left each way (Return, Tab, a click elsewhere), and what the box took is
# read back through the console: leaving the whole-number field aborted boxhost, its
# buttons changed nothing. Then Ctrl+Z in fields whose text the program replaced (the
# console after a command and after a history entry, the inspector after a refused
# value, Save As after entering a folder), which replayed the old text's undo past the
# new text's end: the next text must arrive whole, and in the sanitizer build any
# overflow ends boxhost.
# Usage: window_fields_e2e.sh BOXHOST. Exits 77 (skipped) without Xvfb or xdotool.
set -u
boxhost=$1
. "$(dirname "$0")/window_lib.sh"

cat > "$tmp/f.json" <<'JSON'
{"boxes": [{"id": "f", "class": "floatbox", "attributes": {"patching_rect": [20, 20, 60, 24]}}]}
JSON
start_window "$tmp/f.json"
# A known size, so that the inspector shows every row.
xdotool windowsize "$wid" 1024 760; sleep 0.5
xdotool windowmove "$wid" 0 0; sleep 0.8
xdotool key ctrl+e; sleep 0.2
at 50 53; xdotool click 1; sleep 0.2  # selects the box
xdotool key ctrl+i; sleep 0.5
shot inspector
read -r win_w win_h < <(size_of "$tmp/inspector.png")
[ "$win_w" = 1024 ] || fail "the window is $win_w wide, not 1024"
mapfile -t heads < <(bands "$tmp/inspector.png" $((win_w - 200)))
[ ${#heads[@]} = 6 ] || fail "the inspector shows ${#heads[@]} groups, not the float box's 6"

# The y of row ROW (from 0) of group GROUP (from 0: Color, Tracking, Appearance, Value,
# Box, Font).
row() {  # row GROUP ROW
  local top bottom
  read -r top bottom <<< "${heads[$1]}"
  echo $(((top + bottom) / 2 + 30 + 28 * $2))
}
alive() { kill -0 "$app_pid" 2> /dev/null || fail "boxhost ended: $(tail -n 3 "$tmp/err")"; }
# A command typed into the console; EXPECTED (an extended regex) must be among the lines
# it prints.
console() {  # console COMMAND EXPECTED
  local before
  before=$(wc -l < "$tmp/out")
  at 300 $((win_h - 19)); xdotool click 1; sleep 0.2
  xdotool type --delay 10 "$1"; xdotool key Return
  for _ in $(seq 50); do
    tail -n +$((before + 1)) "$tmp/out" | grep -Eq -- "$2" && return 0
    sleep 0.1
  done
  fail "'$1' printed no line matching '$2': $(tail -n +$((before + 1)) "$tmp/out")"
}
# Types TEXT into the field at X, Y (all of what it held replaced) and leaves it HOW.
enter() {  # enter X Y TEXT HOW (return, tab or click)
  at "$1" "$2"; xdotool click 1; sleep 0.2
  xdotool key ctrl+a; xdotool type --delay 10 -- "$3"; sleep 0.1
  case $4 in
    return) xdotool key Return ;;
    tab) xdotool key Tab ;;
    click) at $((win_w - 300)) $(row 0 0); xdotool click 1 ;;  # a label: no field
  esac
  sleep 0.3
  alive
}

# ---- Every field, left every way.
places=$(row 2 2) scale=$(row 2 1) minimum=$(row 3 0) rect=$(row 4 0) font=$(row 5 0)
field=$((win_w - 90))
while read -r name x y text how expected; do
  enter "$x" "$y" "${text//_/ }" "$how"
  console "get f $name" "^f $name ${expected//_/ }\$"
done << ROWS
numdecimalplaces $((win_w - 120)) $places 3 return 3
numdecimalplaces $((win_w - 120)) $places 4 tab 4
numdecimalplaces $((win_w - 120)) $places 60 click 52
triscale $field $scale 1.5 return 1.5
triscale $field $scale 0.5 tab 0.5
triscale $field $scale 1.25 click 1.25
patching_rect $((win_w - 156)) $rect 33 return 33.0_20.0_60.0_24.0
patching_rect $((win_w - 156)) $rect 34 tab 34.0_20.0_60.0_24.0
patching_rect $((win_w - 115)) $rect 35 click 34.0_35.0_60.0_24.0
minimum $field $minimum 5 return 5.0
minimum $field $minimum -2.5 tab -2.5
minimum $field $minimum 7 click 7.0
fontname $field $font DejaVu_Serif return "DejaVu_Serif"
fontname $field $font DejaVu_Sans_Mono tab "DejaVu_Sans_Mono"
fontname $field $font DejaVu_Sans click "DejaVu_Sans"
ROWS
# The whole number's buttons step it at once, within the attribute's clipping.
minus=$((win_w - 48)) plus=$((win_w - 22))
for step in "$plus 53 52" "$minus 0 51" "$minus 0 50" "$plus 0 51"; do
  read -r x _ expected <<< "$step"
  at "$x" "$places"; xdotool click 1; sleep 0.3
  alive
  console "get f numdecimalplaces" "^f numdecimalplaces $expected\$"
done
enter $((win_w - 120)) "$places" 0 return
at "$minus" "$places"; xdotool click 1; sleep 0.3
console "get f numdecimalplaces" "^f numdecimalplaces 0\$"
shot fields

# ---- A change with several boxes selected reaches each of them: a setting they do not
# share (a field of atoms showing a dash), then a step of the one they now share.
console "new g floatbox @patching_rect 100 20 60 24 @numdecimalplaces 2" "^boxhost> new g"
at 300 300; xdotool click 1; sleep 0.2; xdotool key ctrl+a; sleep 0.3
shot two-selected
enter "$field" "$places" 4 return
console "get g numdecimalplaces" "^g numdecimalplaces 4\$"
console "get f numdecimalplaces" "^f numdecimalplaces 4\$"
at "$plus" "$places"; xdotool click 1; sleep 0.3
console "get g numdecimalplaces" "^g numdecimalplaces 5\$"
console "get f numdecimalplaces" "^f numdecimalplaces 5\$"
enter "$field" "$scale" 0.75 tab
console "get g triscale" "^g triscale 0.75\$"
console "get f triscale" "^f triscale 0.75\$"
console "free g" "^boxhost> free g"
at 50 53; xdotool click 1; sleep 0.2  # f alone again

# ---- Ctrl+Z where the program replaced the text.
# The inspector, after a value it refused: the field shows the value again.
enter "$field" "$minimum" "not a number at all" return
at "$field" "$minimum"; xdotool click 1; sleep 0.2
xdotool key ctrl+z ctrl+z ctrl+z; sleep 0.2
xdotool key ctrl+a; xdotool type --delay 10 "9"; xdotool key Return; sleep 0.3
alive
console "get f minimum" "^f minimum 9.0\$"
# The console, after a command it ran, and after a history entry replaced what was typed.
console "new a number" "^boxhost> new a number\$"
xdotool key ctrl+z ctrl+z; sleep 0.2
xdotool type --delay 10 "echo hello"; xdotool key Return
wait_for '^hello$' out
at 300 $((win_h - 19)); xdotool click 1; sleep 0.2
xdotool type --delay 10 "some typing"; xdotool key Up; sleep 0.2  # "echo hello" again
xdotool key ctrl+z ctrl+z; sleep 0.2
xdotool key End; xdotool type --delay 10 " world"; xdotool key Return
wait_for '^hello world$' out
alive
# Save As, after entering a folder by typing its name: the name field is empty then and
# keeps the keyboard.
mkdir "$tmp/folder"
xdotool key ctrl+shift+s; sleep 0.4
xdotool key ctrl+a; xdotool type --delay 10 "$tmp/folder"; xdotool key Return; sleep 0.4
shot save-as-folder
xdotool key ctrl+z ctrl+z ctrl+z; sleep 0.2
xdotool type --delay 10 "p.json"; xdotool key Return
wait_for "^saved $tmp/folder/p.json\$" err
alive
quit_window
"$boxhost" --open "$tmp/folder/p.json" -e "get f minimum" > "$tmp/reopened" ||
  fail "the saved patcher does not open"
[ "$(cat "$tmp/reopened")" = "f minimum 9.0" ] || fail "saved: $(cat "$tmp/reopened")"
echo "ok"
