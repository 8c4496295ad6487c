#!/usr/bin/env bash
# The interactive window end to end: boxhost opens patchers in a window on a private X
# server, xdotool drags, clicks and types on its boxes and into its console, and the
# test checks what boxhost printed, screenshots' pixels, zoom, scrolling, Ctrl+S and
# the exit status. Boxes are found in the screenshots by their colours.
# Usage: window_e2e.sh BOXHOST FIXTURE_DIR HELP_PATCHER. Exits 77 (skipped) without Xvfb
# or xdotool. With WINDOW_E2E_SHOTS=DIR the screenshots are kept there.
set -u
boxhost=$1
fixtures=$2
help_patcher=$3

window_tools=script
. "$(dirname "$0")/window_lib.sh"

blue="51 153 230"  # box a's background in the fixture

# ---- On a terminal: the window opens at once and shows the whole help patcher.
: > "$tmp/out"; : > "$tmp/err"
run_help="exec '$boxhost' --open '$help_patcher' --window > '$tmp/out' 2> '$tmp/err'"
script -qfec "$run_help" /dev/null \
  < /dev/null > /dev/null &
script_pid=$!
app_pid=
for _ in $(seq 50); do
  app_pid=$(pgrep -P "$script_pid" -x boxhost || true)
  [ -n "$app_pid" ] && break
  sleep 0.1
done
[ -n "$app_pid" ] || fail "boxhost did not start under a terminal"
find_window
shot help
"$boxhost" --open "$help_patcher" --png "$tmp/help-png.png" || fail "no picture of the patcher"
read -r png_w png_h < <(size_of "$tmp/help-png.png")
read -r win_w win_h < <(size_of "$tmp/help.png")
[ "$win_w" -ge "$png_w" ] && [ "$win_h" -ge "$png_h" ] ||
  fail "the window (${win_w}x${win_h}) is smaller than the patcher (${png_w}x${png_h})"
# Nothing is cut at the canvas's right edge: the last columns hold only the background.
edge=$(convert "$tmp/help.png" -crop "6x$((png_h - 30))+$((win_w - 6))+30" +repage \
  -colorspace Gray -format '%[fx:int(255*(maxima-minima))]' info:)
[ "$edge" -le 8 ] || fail "something is cut at the window's right edge (contrast $edge)"
xdotool key ctrl+q
for _ in $(seq 50); do kill -0 "$app_pid" 2> /dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2> /dev/null && fail "boxhost did not end after Ctrl+Q"
wait "$script_pid" || fail "boxhost under a terminal ended with status $?"
app_pid=

# ---- Boxes take the mouse and the keys; the console runs commands.
cp "$fixtures/window.json" "$tmp/window.json"
start_window "$tmp/window.json"
shot start
read -r ax ay aw ah < <(find_colour "$tmp/start.png" $blue)
[ -n "${ah:-}" ] || fail "box a is not in the window"
# The fixture: a at (20, 20), b at (20, 80), 60 by 24; the window shows them as drawn.
cx=$((ax + aw / 2)) cy=$((ay + ah / 2))
bx=$cx by=$((cy + 60))

# Dragging box a up by 20 pixels raises it by 20; with shift held, by 2.
at "$cx" "$cy"
xdotool mousedown 1; sleep 0.2
xdotool mousemove_relative -- 0 -20; sleep 0.2
xdotool mouseup 1
wait_for '^a\.0: int 20$' out
wait_for '^c\.0: float 20\.0$' out
at "$cx" "$cy"
xdotool keydown shift mousedown 1; sleep 0.2
xdotool mousemove_relative -- 0 -20; sleep 0.2
xdotool mouseup 1 keyup shift
wait_for '^a\.0: int 22$' out

# Typing into box b: Return commits, Tab commits and bangs the right outlet, Escape
# cancels without output; Ctrl+1 and Ctrl+minus are shortcuts, never typed.
at "$bx" "$by"
xdotool click 1; sleep 0.2
xdotool type 42; xdotool key Return
wait_for '^b\.0: int 42$' out
xdotool type 7; xdotool key Tab
wait_for '^b\.1: bang$' out
grep -q '^b\.0: int 7$' "$tmp/out" || fail "Tab did not commit 7"
xdotool type 9; xdotool key Escape; sleep 0.3
xdotool key Return; sleep 0.3
if grep -q '^b\.0: int 9$' "$tmp/out"; then fail "Escape did not cancel the edit"; fi
# (Ctrl+1 places an object box in edit mode; left empty, Return takes it away again, and
# Ctrl+E goes back to run mode.)
xdotool key ctrl+1 ctrl+minus ctrl+0; sleep 0.2; xdotool key Return; sleep 0.3
if grep -Eq '^b\.0: int (1|-)' "$tmp/out"; then fail "a chord was typed into box b"; fi
xdotool key ctrl+e; sleep 0.2
xdotool getwindowname "$wid" | grep -q '\[edit\]' && fail "Ctrl+E did not go back to run mode"
# A click on empty space takes focus away: keys no longer reach b.
at $((ax + 300)) "$cy"
xdotool click 1; sleep 0.2
xdotool type 5; xdotool key Return; sleep 0.3
if grep -q '^b\.0: int 5$' "$tmp/out"; then fail "typing reached a box without focus"; fi

# The console: a command typed there runs, is echoed and logged, and the box shows it.
shot before-send
read -r ax ay aw ah < <(find_colour "$tmp/before-send.png" $blue)
read -r win_w win_h < <(size_of "$tmp/before-send.png")
at $((win_w / 2)) $((win_h - 12))  # the console's command line, at the bottom
xdotool click 1; sleep 0.2
xdotool type --delay 20 "send a 5"; xdotool key Return
wait_for '^boxhost> send a 5$' out
wait_for '^a\.0: int 5$' out
shot after-send
convert "$tmp/before-send.png" -crop "${aw}x${ah}+${ax}+${ay}" +repage "$tmp/a-before.png"
convert "$tmp/after-send.png" -crop "${aw}x${ah}+${ax}+${ay}" +repage "$tmp/a-after.png"
changed=$(compare -metric AE "$tmp/a-before.png" "$tmp/a-after.png" null: 2>&1 || true)
[ "${changed%% *}" -gt 10 ] 2> /dev/null || fail "box a did not change after 'send a 5' ($changed)"

# Zoom: at 200% box a is twice as large.
at $((ax + 300)) "$cy"; xdotool click 1; sleep 0.2  # the keyboard back to the canvas
xdotool key ctrl+plus ctrl+plus ctrl+plus; sleep 0.3
# Zoomed about the middle of the canvas; back to the top-left corner with the wheel.
xdotool click --repeat 10 --delay 10 4 keydown shift click --repeat 10 --delay 10 4 keyup shift
shot zoom200
read -r zx zy zw zh < <(find_colour "$tmp/zoom200.png" $blue)
[ $((zw - 2 * aw)) -ge -3 ] && [ $((zw - 2 * aw)) -le 3 ] && [ $((zh - 2 * ah)) -ge -3 ] &&
  [ $((zh - 2 * ah)) -le 3 ] || fail "at 200% box a is ${zw}x${zh}, at 100% ${aw}x${ah}"
xdotool key ctrl+0; sleep 0.2

# Ctrl+S saves the opened file, which opens again with box a's settings.
rm -f "$tmp/window.json"
xdotool key ctrl+s
wait_for "^saved $tmp/window.json\$" err
quit_window
saved=$("$boxhost" --open "$tmp/window.json" -e "get a bgcolor" 2>&1)
[ "$saved" = "a bgcolor 0.2 0.6 0.9 1.0" ] || fail "the saved file reads back as: $saved"
[ -s "$tmp/state/boxhost/history" ] && grep -qx 'send a 5' "$tmp/state/boxhost/history" ||
  fail "the console's command is not in the history file"

# ---- At two device pixels per patcher pixel everything doubles: boxes are drawn and hit
# at twice their size, and a drag of 20 window pixels moves 10 patcher pixels.
cp "$fixtures/window.json" "$tmp/window.json"
start_window "$tmp/window.json" BOXHOST_WINDOW_SCALE=2
shot start-2x
read -r ax2 ay2 aw2 ah2 < <(find_colour "$tmp/start-2x.png" $blue)
[ $((aw2 - 2 * aw)) -ge -4 ] && [ $((aw2 - 2 * aw)) -le 4 ] ||
  fail "at scale 2 box a is ${aw2} wide, at scale 1 ${aw}"
read -r w2 h2 < <(size_of "$tmp/start-2x.png")
[ "$w2" -le "$screen_w" ] && [ "$h2" -le "$screen_h" ] ||
  fail "at scale 2 the window is ${w2}x${h2}"
at $((ax2 + aw2 / 2)) $((ay2 + ah2 / 2))
xdotool mousedown 1; sleep 0.2
xdotool mousemove_relative -- 0 -20; sleep 0.2
xdotool mouseup 1
wait_for '^a\.0: int 10$' out
at $((ax2 + aw2 / 2)) $((ay2 + ah2 / 2 + 120))
xdotool click 1; sleep 0.2
xdotool type 3; xdotool key Return
wait_for '^b\.0: int 3$' out
quit_window

# ---- A box far away: the window stays on the screen, and scrolls to the box.
start_window "$fixtures/window_far.json"
shot far-start
read -r fw fh < <(size_of "$tmp/far-start.png")
[ "$fw" -le "$screen_w" ] && [ "$fh" -le "$screen_h" ] || fail "the window is ${fw}x${fh}"
read -r _ _ _ red_h < <(find_colour "$tmp/far-start.png" 230 77 51)
[ -z "${red_h:-}" ] || [ "$red_h" = 0 ] || fail "the far box shows before scrolling"
at $((fw / 2)) $((fh / 4))
xdotool click --repeat 80 --delay 10 5; sleep 0.2           # the wheel, down
xdotool keydown shift click --repeat 90 --delay 10 5 keyup shift; sleep 0.3  # sideways
shot far-scrolled
read -r _ _ red_w red_h < <(find_colour "$tmp/far-scrolled.png" 230 77 51)
[ "${red_w:-0}" -ge 50 ] 2> /dev/null || fail "scrolling did not reach the far box"
quit_window
echo "ok"
