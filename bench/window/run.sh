#!/usr/bin/env bash
# The window beside Pd's on the same grid of 500 number boxes and 715 cords, in one run:
# each on a private X server of its own, the same pointer work is done by xdotool, and
# the CPU time of the program (boxhost; pd with its GUI process) and of its X server is
# read from /proc over each phase. Phases: idle, the pointer moving over the canvas in
# run mode (hover), dragging the value of the last box in run mode (drag), and, in edit
# mode, dragging that box about (move). Prints one table of percentages of one core.
#
#   bench/window/run.sh BOXHOST [COLUMNS ROWS]
#
# Needs Xvfb, xdotool and pd (scripts/setup --bench installs them).
set -euo pipefail
boxhost=$(realpath "$1")
columns=${2:-25} rows=${3:-20}
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2> /dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT
python3 "$here/grid.py" "$columns" "$rows" "$tmp/grid.json" "$tmp/grid.pd" > /dev/null
hz=$(getconf CLK_TCK)

# The CPU ticks (user and system) of the processes given and all their descendants.
ticks() {
  local total=0 p
  for p in $(descendants "$@"); do
    if [ -r "/proc/$p/stat" ]; then
      read -r u s < <(sed -E 's/^[0-9]+ \(.*\) //' "/proc/$p/stat" | cut -d' ' -f12,13)
      total=$((total + u + s))
    fi
  done
  echo "$total"
}
descendants() {
  local p
  for p in "$@"; do
    echo "$p"
    descendants $(pgrep -P "$p" || true)
  done
}

start_x() {  # start_x: a private X server; sets DISPLAY and xvfb
  Xvfb -displayfd 3 -screen 0 1700x1000x24 -nolisten tcp 3> "$tmp/display" 2> /dev/null &
  xvfb=$!
  pids+=("$xvfb")
  for _ in $(seq 50); do [ -s "$tmp/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$tmp/display")"
  : > "$tmp/display"
}

# The pointer's work, as one xdotool command per phase: N steps of 3 pixels, 10 ms apart.
path() {  # path X Y DX DY N: moves from (X, Y) by (DX, DY) N times and back
  local x=$1 y=$2 i cmd=()
  for i in $(seq "$5"); do
    x=$((x + $3)) y=$((y + $4))
    cmd+=(mousemove --window "$wid" "$x" "$y" sleep 0.01)
  done
  for i in $(seq "$5"); do
    x=$((x - $3)) y=$((y - $4))
    cmd+=(mousemove --window "$wid" "$x" "$y" sleep 0.01)
  done
  xdotool "${cmd[@]}"
}

# Runs one phase and prints the CPU percentages of the program and of its X server.
phase() {  # phase NAME COMMAND...
  local name=$1; shift
  local a0 x0 t0 a1 x1 t1
  a0=$(ticks "$app") x0=$(ticks "$xvfb") t0=$(date +%s%N)
  "$@"
  a1=$(ticks "$app") x1=$(ticks "$xvfb") t1=$(date +%s%N)
  local ms=$(((t1 - t0) / 1000000))
  # Percent of one core, to a tenth; the ticks counted are 1/CLK_TCK s each, about 0.2%
  # of a phase of five seconds, so a figure is good to a few tenths.
  awk -v n="$name" -v a=$((a1 - a0)) -v x=$((x1 - x0)) -v hz="$hz" -v ms="$ms" \
    'BEGIN { printf "%s %.1f %.1f %d\n", n, a * 100000 / hz / ms, x * 100000 / hz / ms, ms }' \
    >> "$tmp/$label"
}

idle() { sleep 3; }
hover() { path "$hx" "$hy" 3 2 150; }
drag() {
  xdotool mousemove --window "$wid" "$dx" "$dy" mousedown 1
  path "$dx" "$dy" 0 -3 150
  xdotool mouseup 1
}

measure() {  # measure LABEL: the phases for the program $app in window $wid
  label=$1
  : > "$tmp/$label"
  sleep 1
  phase idle idle
  phase hover hover
  phase drag drag
  # Step-to-screen latency of the same drag: median, 90th percentile, steps measured.
  # Debian's Python, which has python3-xlib.
  /usr/bin/python3 "$here/latency.py" "$wid" "$dx" "$dy" 40 "$lw" "$lh" > "$tmp/$label.latency" ||
    echo "- - 0" > "$tmp/$label.latency"
  xdotool key --window "$wid" ctrl+e; sleep 0.5
  phase move drag
  phase idle-edit idle
}

# ---- boxhost
start_x
"$boxhost" --open "$tmp/grid.json" --window < /dev/null > /dev/null 2>&1 &
app=$!
pids+=("$app")
wid=$(xdotool search --sync --onlyvisible --pid "$app" | head -n1)
sleep 1
xdotool windowfocus "$wid"
# The canvas starts under the menu bar; boxes are 50 by 24 at (20 + 60 c, 20 + 36 r).
read -r _ menu < <(echo 0 22)
lx=$((20 + 60 * (columns - 1) + 25)) ly=$((menu + 20 + 36 * (rows - 1) + 12))
dx=$lx dy=$ly hx=100 hy=$((menu + 100)) lw=40 lh=16
xdotool getwindowgeometry "$wid" >&2
measure boxhost
kill "$app"; wait "$app" 2> /dev/null || true
kill "$xvfb"

# ---- Pd
start_x
pd -noprefs -nosound -nomidi -open "$tmp/grid.pd" > /dev/null 2>&1 &
app=$!
pids+=("$app")
wid=$(xdotool search --sync --onlyvisible --name 'grid.pd' | head -n1)
sleep 2
xdotool windowfocus "$wid"
# Pd's canvas lies under its menu bar too; its atoms are 5 characters wide.
eval "$(xdotool getwindowgeometry --shell "$wid")"
read -r _ pmenu < <(echo 0 0)
dx=$((20 + 60 * (columns - 1) + 10)) dy=$((pmenu + 20 + 36 * (rows - 1) + 8))
hx=100 hy=$((pmenu + 100)) lw=30 lh=12
measure pd
kill "$app"; wait "$app" 2> /dev/null || true

model=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')
echo "machine: $model, $(nproc) cpus;" \
  "load $(cut -d' ' -f1-3 /proc/loadavg); $columns x $rows boxes"
printf '%-10s %10s %10s %10s %10s\n' phase boxhost "its X" "pd+gui" "its X"
paste -d' ' "$tmp/boxhost" "$tmp/pd" |
  awk '{ printf "%-10s %9s%% %9s%% %9s%% %9s%%\n", $1, $2, $3, $6, $7 }'
read -r bm b90 bn < "$tmp/boxhost.latency"
read -r pm p90 pn < "$tmp/pd.latency"
echo "step-to-screen latency of a drag, median (90th percentile) over the steps measured:"
echo "  boxhost $bm ms ($b90 ms, $bn steps); pd $pm ms ($p90 ms, $pn steps)"
