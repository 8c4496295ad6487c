# What the window's end-to-end tests share: a private X server, starting boxhost's
# window and finding it, xdotool's pointer, screenshots and finding colours in them.
# Sourced by window_e2e.sh and window_edit_e2e.sh, which set $boxhost first. Exits 77
# (skipped) without Xvfb, xdotool or ImageMagick. With WINDOW_E2E_SHOTS=DIR the
# screenshots are kept there.

for tool in Xvfb xdotool import convert compare ${window_tools:-}; do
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
screen_w=1024 screen_h=768
Xvfb -displayfd 3 -screen 0 "${screen_w}x${screen_h}x24" -nolisten tcp 3> "$tmp/display" \
  2> "$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || { cat "$tmp/xvfb.log"; echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$tmp/display")"
export SDL_VIDEODRIVER=x11
# The console's history goes to a folder of the test's own.
export XDG_STATE_HOME="$tmp/state"
# In sanitizer builds: SDL opens a D-Bus connection, and libdbus keeps a buffer for the
# life of the process that only its debugging shutdown call frees; fontconfig keeps its
# configuration for the life of the process.
printf 'leak:libdbus-1.so\nleak:libfontconfig.so\n' > "$tmp/lsan.supp"
LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$tmp/lsan.supp"
export LSAN_OPTIONS="$LSAN_OPTIONS:print_suppressions=0"

# Finds the window of the boxhost just started and gives it the keyboard.
find_window() {
  wid=$(timeout 10 xdotool search --sync --onlyvisible --pid "$app_pid" 2> /dev/null | head -n1)
  [ -n "$wid" ] || fail "no window appeared"
  sleep 0.5
  xdotool windowfocus "$wid"
}

# Starts boxhost's window with the environment and the options given (standard input
# empty): launch [VAR=VALUE ...] -- [OPTION ...].
launch() {
  local vars=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do vars+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  : > "$tmp/out"; : > "$tmp/err"
  env "${vars[@]}" "$boxhost" "$@" --window < /dev/null > "$tmp/out" 2> "$tmp/err" &
  app_pid=$!
  find_window
}

# Starts boxhost's window on FILE with the environment given.
start_window() {  # start_window FILE [VAR=VALUE ...]
  local file=$1; shift
  launch "$@" -- --open "$file"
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

shot() {  # shot NAME: a screenshot of the window in $tmp/NAME.png
  sleep 0.3
  timeout 10 import -window "$wid" "$tmp/$1.png" 2> /dev/null || fail "screenshot failed"
  [ -n "${WINDOW_E2E_SHOTS:-}" ] && cp "$tmp/$1.png" "$WINDOW_E2E_SHOTS/$1.png"
  return 0
}
size_of() { convert "$1" -format '%w %h' info:; }
# The bounding box "X Y W H" of the pixels of one colour (within a few levels).
find_colour() {  # find_colour FILE R G B
  convert "$1" -alpha off -fuzz 2% -fill black +opaque "rgb($2,$3,$4)" -fill white \
    -opaque "rgb($2,$3,$4)" -format '%@' info: 2> /dev/null |
    sed -E 's/^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$/\3 \4 \1 \2/'
}
# "TOP BOTTOM" of each run, 12 pixels or longer, of the inspector's heading colour down
# column X of the screenshot SHOT: its group headings, and in an open menu the mark of the
# item in force.
bands() {  # bands SHOT X
  local height
  read -r _ height < <(size_of "$1")
  convert "$1" -crop "1x$height+$2+0" +repage -depth 8 txt:- |
    awk -F'[ ,:]+' '
      /#E7E7E8|#E6E6E8|#E7E7E9/ {
        y = $2
        if (y != last + 1) { if (n) print top, last; top = y; n = 1 }
        last = y
      }
      END { if (n) print top, last }' | awk '$2 - $1 >= 12'
}
