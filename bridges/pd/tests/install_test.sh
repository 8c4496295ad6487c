#!/usr/bin/env bash
# The external as users get it: installed by hand (the component "pd" into a prefix of
# their own) and from the package pd-number (unpacked into a scratch root), each folder
# then Pd's one search path for test patches that make [floatbox] first and save and
# reopen boxes.
# Usage: install_test.sh PD BUILD_DIR TESTS_DIR. Exits 77 (skipped) without pd.
set -u
pd=$1
build=$2
tests=$3

if ! command -v "$pd" > /dev/null; then echo "skipped: Pd ($pd) is not installed"; exit 77; fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Runs the patches against the Pd folder $1 (the one holding number/ and floatbox/).
run_patches() {
  for name in floatbox_first saving; do
    "$tests/run_patch.sh" "$pd" "$1" "$tests" "$name" || fail "$name against $1"
  done
}

cmake --install "$build" --component pd --prefix "$tmp/prefix" > "$tmp/install.log" ||
  { cat "$tmp/install.log"; fail "cmake --install --component pd"; }
run_patches "$tmp/prefix/lib/pd/extra"

if command -v cpack > /dev/null && command -v dpkg-deb > /dev/null; then
  cpack --config "$build/CPackConfig-pd-number.cmake" -B "$tmp/package" > "$tmp/cpack.log" 2>&1 ||
    { cat "$tmp/cpack.log"; fail "cpack"; }
  deb=$(ls "$tmp/package"/pd-number_*.deb 2> /dev/null | head -n1)
  [ -n "$deb" ] || fail "cpack made no pd-number package"
  dpkg-deb -f "$deb" Depends | grep -q puredata-core || fail "the package does not depend on Pd"
  dpkg-deb -x "$deb" "$tmp/root"
  run_patches "$tmp/root/usr/lib/pd/extra"
fi
echo "install test passed"
