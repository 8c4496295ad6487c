#!/usr/bin/env bash
# The manual page and the bash completion made at build time: man renders the page with
# every option of --help and every command of the command table (as `help` lists them),
# and the completion offers options, the commands of -e, plug-in and patcher files by
# kind, and script files. Usage: manual_test.sh BOXHOST PAGE COMPLETION. Skipped (77)
# without man or bash-completion.
set -euo pipefail
boxhost=$1
page=$2
completion=$3
bash_completion=/usr/share/bash-completion/bash_completion
command -v man > /dev/null || { echo "no man"; exit 77; }
[ -f "$bash_completion" ] || { echo "no bash-completion"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

MANWIDTH=200 man -l "$page" > "$work/page.txt" 2> "$work/man.err" ||
  { echo "man -l failed:"; cat "$work/man.err"; exit 1; }
for heading in NAME SYNOPSIS DESCRIPTION COMMANDS ENVIRONMENT FILES; do
  grep -q "^$heading" "$work/page.txt" || { echo "no $heading section"; fail=1; }
done
# Every command with its arguments, as help shows it, stands in the page.
BOXHOST_PLUGIN_PATH= "$boxhost" -e help > "$work/commands.txt"
[ "$(wc -l < "$work/commands.txt")" -gt 30 ] || { echo "help listed too few commands"; exit 1; }
while read -r line; do
  grep -qF -- "       $line" "$work/page.txt" || { echo "not in the page: $line"; fail=1; }
done < "$work/commands.txt"
for option in $("$boxhost" --help | grep -oE '^  --?[a-z]+'); do
  grep -qE -- "^ +$option\b" "$work/page.txt" || { echo "option not in the page: $option"; fail=1; }
done

# What the completion offers for the words of a command line, the last one being
# completed, run in the folder $work/files.
mkdir -p "$work/files/plugins"
touch "$work/files/patch.json" "$work/files/pic.png" "$work/files/run.bh" "$work/files/a.so"
complete_words() {
  (cd "$work/files" && bash --norc -c '
    source "$1"; source "$2"; shift 2
    COMP_WORDS=(boxhost "$@"); COMP_CWORD=$#
    COMP_LINE="boxhost $*"; COMP_POINT=${#COMP_LINE}
    _boxhost boxhost "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' _ "$bash_completion" "$completion" "$@")
}
expect() {
  local want=$1
  shift
  local got
  got=$(complete_words "$@")
  [ "$got" = "$want" ] || { echo "completing '$*': got '$got', expected '$want'"; fail=1; }
}
expect "--open " --op
expect "new " -e ne
expect "de en " --lang ""
expect "patch.json plugins " --open ""
expect "a.so plugins " --plugin ""
expect "pic.png plugins " --png ""
expect "plugins run.bh " ""
exit $fail
