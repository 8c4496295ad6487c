#!/usr/bin/env bash
# Pasting what another program holds on the clipboard. xclip sends a patcher of 2,000
# boxes (1.9 MB, which X11 sends in pieces: a paste of it pasted nothing and said
# nothing), a small one (sent whole), and a picture, whose bytes are no patcher: the
# console says why, quoting them escaped. The window's own copy pastes as before.
# Usage: window_clipboard_e2e.sh BOXHOST. Exits 77 (skipped) without Xvfb, xdotool or
# xclip.
set -u
boxhost=$1
window_tools=xclip
. "$(dirname "$0")/window_lib.sh"

# A patcher file of N number boxes b0, b1, ... in rows of 40, each with a style name of
# 900 letters (so that the file is large with few boxes to make).
boxes_file() {  # boxes_file N FILE
  awk -v n="$1" 'BEGIN {
    style = sprintf("%900s", ""); gsub(/ /, "s", style)
    printf "{\"boxes\": ["
    for (i = 0; i < n; i++)
      printf "%s{\"id\": \"b%d\", \"class\": \"number\", \"attributes\": {\"patching_rect\": " \
        "[%d, %d, 50, 24], \"minimum\": [%d], \"style\": [\"%s\"]}}", (i ? ", " : ""), i, \
        (i % 40) * 60, int(i / 40) * 30, i, style
    printf "], \"lines\": []}\n"
  }' > "$2"
}
clip_pid=
hold() {  # hold FILE [TYPE]: xclip holds FILE on the clipboard until the next hold
  if [ -n "$clip_pid" ]; then
    kill "$clip_pid" 2> /dev/null
    wait "$clip_pid" 2> /dev/null
  fi
  xclip -selection clipboard -quiet -t "${2:-UTF8_STRING}" -i "$1" > /dev/null 2>&1 &
  clip_pid=$!
  # On a loaded machine xclip may take a while to own the clipboard: asked for what it
  # holds, it names the type once it does.
  for _ in $(seq 100); do
    xclip -selection clipboard -o -t TARGETS 2> /dev/null | grep -qx "${2:-UTF8_STRING}" &&
      return
    sleep 0.1
  done
  fail "xclip did not take the clipboard"
}
console() {  # console COMMAND: typed into the console's command line
  at 300 $((win_h - 19)); xdotool click 1; sleep 0.2
  xdotool type --delay 10 "$1"; xdotool key Return
}

launch --
read -r win_w win_h < <(xdotool getwindowgeometry "$wid" |
  awk '/Geometry/ { sub("x", " ", $2); print $2 }')
boxes_file 2000 "$tmp/large.json"
[ "$(wc -c < "$tmp/large.json")" -gt 1500000 ] || fail "the large patcher is too small"
hold "$tmp/large.json"
at 200 100; xdotool click 1; xdotool key ctrl+v
console "get b1999 minimum"
for _ in $(seq 100); do grep -q '^b1999 minimum 1999$' "$tmp/out" && break; sleep 0.2; done
grep -q '^b1999 minimum 1999$' "$tmp/out" || fail "the large clipboard was not pasted"
shot large
console "clear"

boxes_file 3 "$tmp/small.json"
hold "$tmp/small.json"
# Right after a command: the click takes the keyboard from the console's line in the
# frame in which the line takes it back (Ctrl+V went to the line in slow builds).
at 200 100; xdotool click 1; xdotool key ctrl+v
console "get b2 minimum"
wait_for '^b2 minimum 2$' out

printf '\211PNG\r\n\032\n' > "$tmp/picture.png"
hold "$tmp/picture.png" image/png
at 200 100; xdotool click 1; xdotool key ctrl+v
wait_for "^boxhost: window: paste: the clipboard:1:1: .*last read: '.x89'\$" err
shot no-text

# The window's own copy: b0 selected, copied and pasted gets a fresh id.
at 20 40; xdotool click 1; xdotool key ctrl+c; sleep 0.3; xdotool key ctrl+v
console "get b3 minimum"
wait_for '^b3 minimum 0$' out
kill "$clip_pid" 2> /dev/null
# The pastes are unsaved changes: quitting asks, and D discards them.
xdotool key ctrl+q; sleep 0.5; xdotool key d
for _ in $(seq 50); do kill -0 "$app_pid" 2> /dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2> /dev/null && fail "boxhost did not end after Discard"
wait "$app_pid"
status=$?
app_pid=
[ "$status" = 0 ] || fail "exit status $status"
echo "ok"
