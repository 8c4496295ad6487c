#!/usr/bin/env bash
# The terminal's prompt end to end: boxhost runs on a pseudo-terminal (script) while keys
# are typed into it: completion with Tab, the up arrow recalling earlier lines, Ctrl-C
# abandoning a line and, twice on an empty line, ending boxhost; quit and exit; the history
# file.
# Usage: prompt_e2e.sh BOXHOST. Exits 77 (skipped) without script.
set -u
boxhost=$1
command -v script > /dev/null || { echo "skipped: script is missing"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_STATE_HOME="$tmp/state"

fail() {
  echo "FAIL: $*"
  echo "--- standard output:"; cat "$tmp/out"
  echo "--- standard error:"; cat "$tmp/err"
  exit 1
}

# Runs boxhost on a terminal, typing each argument after a pause (printf escapes).
on_terminal() {
  : > "$tmp/out"; : > "$tmp/err"
  {
    for keys in "$@"; do sleep 0.3; printf "$keys"; done
    sleep 0.5
  } | timeout 20 script -qfec "exec '$boxhost' > '$tmp/out' 2> '$tmp/err'" /dev/null > "$tmp/tty"
}

on_terminal 'new a number\r' 'sen\t' '\t' '5\r' 'garbage' '\003' '\033[A' '\033[A' '\033[B' '\r' \
  '\003' '\003'
status=$?
[ "$status" = 0 ] || fail "exit status $status after two Ctrl-C"
[ "$(grep -c '^a\.0: int 5$' "$tmp/out")" = 2 ] || fail "send a 5 did not run twice"
grep -q garbage "$tmp/err" && fail "the abandoned line ran"
grep -q '(Ctrl-C again or Ctrl-D ends boxhost)' "$tmp/tty" || fail "no word on how to end"
history=$(cat "$tmp/state/boxhost/history")
[ "$history" = $'new a number\nsend a 5' ] || fail "the history file holds: $history"

# The history is there for the next boxhost; quit ends it, with the status of what ran.
on_terminal '\033[A\r' 'frob\r' 'quit\r'
status=$?
[ "$status" = 1 ] || fail "exit status $status after a failed command and quit"
grep -q "boxhost: <stdin>:1: no box 'a'" "$tmp/err" || fail "the recalled line did not run"
grep -q "boxhost: <stdin>:2: unknown command 'frob'" "$tmp/err" || fail "frob was not reported"

# exit ends it as quit does, spaces around it or not; nothing typed after it runs.
on_terminal 'echo before\r' ' exit \r' 'echo after\r'
status=$?
[ "$status" = 0 ] || fail "exit status $status after exit"
grep -qx before "$tmp/out" || fail "the line before exit did not run"
grep -q after "$tmp/out" && fail "a line typed after exit ran"
grep -q "unknown command" "$tmp/err" && fail "exit was taken as a command"
echo "ok"
