#!/usr/bin/env bash
# The interactive window end to end: boxhost opens a patcher in a window on a private
# X server, xdotool drags, clicks and types on its boxes, and the test checks what
# boxhost printed, a screenshot's pixels, Ctrl+S and the exit status.
# Usage: window_e2e.sh BOXHOST FIXTURE. Exits 77 (skipped) without Xvfb or xdotool.
# With WINDOW_E2E_SHOT=FILE the screenshot is kept there.
set -u
boxhost=$1
fixture=$2

for tool in Xvfb xdotool; do
  if ! command -v "$tool" > /dev/null; then echo "skipped: $tool is missing"; exit 77; fi
done

tmp=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
  if [ -n "$app_pid" ]; then
    kill "$app_pid" 2> /dev/null
    for _ in $(seq 30); do kill -0 "$app_pid" 2> /dev/null || break; sleep 0.1; done
    kill -9 "$app_pid" 2> /dev/null
  fi
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- boxhost standard output:"; cat "$tmp/out"
  echo "--- boxhost standard error:"; cat "$tmp/err"
  exit 1
}

# Waits up to 5 s for a line matching the extended regex in boxhost's output.
wait_for() {
  for _ in $(seq 50); do
    grep -Eq -- "$1" "$tmp/$2" && return 0
    sleep 0.1
  done
  fail "no line matching '$1' in $2"
}

# A private X server on a display it picks itself.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3> "$tmp/display" 2> "$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || { cat "$tmp/xvfb.log"; echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$tmp/display")"
export SDL_VIDEODRIVER=x11
# In sanitizer builds: SDL opens a D-Bus connection, and libdbus keeps a buffer for the
# life of the process that only its debugging shutdown call frees.
echo 'leak:libdbus-1.so' > "$tmp/lsan.supp"
LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$tmp/lsan.supp"
export LSAN_OPTIONS="$LSAN_OPTIONS:print_suppressions=0"

# Starts boxhost's window on the copy of the fixture (Ctrl+S writes the opened file)
# with the environment given, and finds the window.
start_window() {
  : > "$tmp/out"; : > "$tmp/err"
  env "$@" "$boxhost" --open "$tmp/window.json" --window > "$tmp/out" 2> "$tmp/err" &
  app_pid=$!
  wid=$(timeout 10 xdotool search --sync --onlyvisible --pid "$app_pid" 2> /dev/null | head -n1)
  [ -n "$wid" ] || fail "no window appeared"
  sleep 0.5
  xdotool windowfocus "$wid"
}

# Ctrl+Q closes the window; boxhost then ends with status 0.
quit_window() {
  xdotool key ctrl+q
  for _ in $(seq 50); do kill -0 "$app_pid" 2> /dev/null || break; sleep 0.1; done
  if kill -0 "$app_pid" 2> /dev/null; then fail "boxhost did not end after Ctrl+Q"; fi
  wait "$app_pid"
  local status=$?
  app_pid=
  [ "$status" = 0 ] || fail "exit status $status"
}

# Moves the pointer to window coordinates.
at() { xdotool mousemove --window "$wid" "$1" "$2"; sleep 0.2; }

cp "$fixture" "$tmp/window.json"
start_window

# Dragging box a up by 20 pixels raises it by 20; with shift held, by 2.
at 40 32
xdotool mousedown 1; sleep 0.2
xdotool mousemove_relative -- 0 -20; sleep 0.2
xdotool mouseup 1
wait_for '^a\.0: int 20$' out
wait_for '^c\.0: float 20\.0$' out
at 40 32
xdotool keydown shift mousedown 1; sleep 0.2
xdotool mousemove_relative -- 0 -20; sleep 0.2
xdotool mouseup 1 keyup shift
wait_for '^a\.0: int 22$' out

# Typing into box b: Return commits, Tab commits and bangs the right outlet, Escape
# cancels without output.
at 40 92
xdotool click 1; sleep 0.2
xdotool type 42; xdotool key Return
wait_for '^b\.0: int 42$' out
xdotool type 7; xdotool key Tab
wait_for '^b\.1: bang$' out
grep -q '^b\.0: int 7$' "$tmp/out" || fail "Tab did not commit 7"
xdotool type 9; xdotool key Escape; sleep 0.3
xdotool key Return; sleep 0.3
if grep -q '^b\.0: int 9$' "$tmp/out"; then fail "Escape did not cancel the edit"; fi
# A click on empty space takes focus away: keys no longer reach b.
at 250 40
xdotool click 1; sleep 0.2
xdotool type 5; xdotool key Return; sleep 0.3
if grep -q '^b\.0: int 5$' "$tmp/out"; then fail "typing reached a box without focus"; fi

# The picture: box a in its colour, the empty patcher in a light colour, the strip
# dark with light text in it.
sleep 0.3
timeout 10 import -window "$wid" "$tmp/shot.png" 2> /dev/null || fail "screenshot failed"
[ -n "${WINDOW_E2E_SHOT:-}" ] && cp "$tmp/shot.png" "$WINDOW_E2E_SHOT"
read -r width height < <(convert "$tmp/shot.png" -format '%w %h' info:)
pixel() {  # pixel X Y [FILE]
  local at="p{$1,$2}"
  convert "${3:-$tmp/shot.png}" -format \
    "%[fx:int(255*$at.r+0.5)] %[fx:int(255*$at.g+0.5)] %[fx:int(255*$at.b+0.5)]" info:
}
near() {  # near R G B ER EG EB: every channel within 3 of the expected one
  local dr=$(($1 - $4)) dg=$(($2 - $5)) db=$(($3 - $6))
  [ "${dr#-}" -le 3 ] && [ "${dg#-}" -le 3 ] && [ "${db#-}" -le 3 ]
}
read -r r g b < <(pixel 70 23)
near "$r" "$g" "$b" 51 153 230 || fail "box a at (70,23) is $r $g $b"
read -r r g b < <(pixel 300 40)
[ "$r" -ge 200 ] && [ "$g" -ge 200 ] && [ "$b" -ge 200 ] || fail "background is $r $g $b"
read -r r g b < <(pixel 2 $((height - 3)))
near "$r" "$g" "$b" 41 43 48 || fail "strip at (2,$((height - 3))) is $r $g $b"
brightest=$(convert "$tmp/shot.png" -crop "${width}x60+0+$((height - 60))" +repage \
  -colorspace Gray -format '%[fx:int(255*maxima)]' info:)
[ "$brightest" -ge 180 ] || fail "no text in the strip (brightest $brightest)"

# Ctrl+S saves the opened file, which opens again with box a's settings.
rm -f "$tmp/window.json"
xdotool key ctrl+s
wait_for "^saved $tmp/window.json\$" err
quit_window
saved=$("$boxhost" --open "$tmp/window.json" -e "get a bgcolor" 2>&1)
[ "$saved" = "a bgcolor 0.2 0.6 0.9 1.0" ] || fail "the saved file reads back as: $saved"

# At two device pixels per patcher pixel the window doubles: boxes are drawn and hit
# at twice their coordinates, and a drag of 20 window pixels moves 10 patcher pixels.
cp "$fixture" "$tmp/window.json"
start_window BOXHOST_WINDOW_SCALE=2
at 80 64
xdotool mousedown 1; sleep 0.2
xdotool mousemove_relative -- 0 -20; sleep 0.2
xdotool mouseup 1
wait_for '^a\.0: int 10$' out
at 80 184
xdotool click 1; sleep 0.2
xdotool type 3; xdotool key Return
wait_for '^b\.0: int 3$' out
sleep 0.3
timeout 10 import -window "$wid" "$tmp/shot2.png" 2> /dev/null || fail "screenshot failed"
[ -n "${WINDOW_E2E_SHOT:-}" ] && cp "$tmp/shot2.png" "${WINDOW_E2E_SHOT%.png}-2x.png"
read -r w2 h2 < <(convert "$tmp/shot2.png" -format '%w %h' info:)
[ "$w2" = $((2 * width)) ] && [ "$h2" = $((2 * height)) ] ||
  fail "the window at scale 2 is ${w2}x${h2}, at scale 1 ${width}x${height}"
read -r r g b < <(pixel 140 46 "$tmp/shot2.png")
near "$r" "$g" "$b" 51 153 230 || fail "box a at (140,46) at scale 2 is $r $g $b"
quit_window
echo "ok"
