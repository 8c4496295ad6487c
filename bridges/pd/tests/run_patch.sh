#!/usr/bin/env bash
# Runs one test patch in Pd without its GUI and compares what Pd printed with the
# expected files beside it: NAME.out (Pd's console, which [print] writes to standard
# error without the GUI), and every file under NAME.files/ with the file of that name
# the run wrote (patches saved and saved again).
# Usage: run_patch.sh PD LIBRARY_DIR TESTS_DIR NAME. The patch runs from a scratch
# folder holding copies of the tests folder's patches, with LIBRARY_DIR (the folder
# holding number/ and floatbox/) as Pd's one search path. Exits 77 (skipped) without pd.
set -u
pd=$1
library=$2
tests=$3
name=$4

if ! command -v "$pd" > /dev/null; then echo "skipped: Pd ($pd) is not installed"; exit 77; fi
case $library in /*) ;; *) library=$PWD/$library ;; esac

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$tests"/*.pd "$tmp"/
# -batch runs the patch as fast as it can and stops at its "pd quit"; the timeout only
# guards against a patch that never gets there.
(cd "$tmp" && timeout 20 "$pd" -nogui -batch -noprefs -nostdpath -path "$library" \
  -open "$name.pd") > "$tmp/stdout" 2> "$tmp/console"
status=$?
# Pd names a saved abstraction by its full path: the scratch folder reads as ".".
sed -i "s|$tmp/|./|g" "$tmp/console"

fail=0
if [ "$status" != 0 ]; then echo "pd ended with status $status"; fail=1; fi
if ! diff -u "$tests/$name.out" "$tmp/console"; then echo "Pd's console differs"; fail=1; fi
if [ -d "$tests/$name.files" ]; then
  for expected in "$tests/$name.files"/*; do
    file=$(basename "$expected")
    if [ ! -f "$tmp/$file" ]; then echo "the patch wrote no $file"; fail=1; continue; fi
    if ! diff -u "$expected" "$tmp/$file"; then echo "$file differs"; fail=1; fi
  done
fi
exit $fail
