#!/usr/bin/env bash
# The external as users get it and lay it out: installed by hand (the component "pd" into
# a prefix of their own), from the package pd-number (unpacked into a scratch root), and
# the installed folders used every way Pd finds externals: the folder holding number/ and
# floatbox/ as Pd's search path, the number/ folder itself, a copy with links resolved
# (as a zip or a FAT drive leaves them), "declare -lib" and "declare -path" in a patch,
# and the user's own ~/.local/lib/pd/extra and ~/pd-externals, which Pd searches by
# itself. Each layout runs test patches that make [floatbox] first, open the help patch
# and save and reopen boxes.
# Usage: install_test.sh PD BUILD_DIR TESTS_DIR. Exits 77 (skipped) without pd.
set -u
pd=$1
build=$(cd "$2" && pwd)
tests=$3

if ! command -v "$pd" > /dev/null; then echo "skipped: Pd ($pd) is not installed"; exit 77; fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Runs the patches against the Pd folder $1 (the one holding number/, and floatbox/
# unless it is number/ itself).
run_patches() {
  for name in floatbox_first help saving; do
    "$tests/run_patch.sh" "$pd" "$1" "$tests" "$name" || fail "$name against $1"
  done
}

# Runs floatbox_first.pd from a scratch folder with Pd's own search path (HOME=$1) and
# the declarations $2 (a line of a patch, or nothing) put before its first object.
run_declared() {
  local home=$1 declaration=$2 dir
  dir=$(mktemp -d "$tmp/run.XXXX")
  { head -n1 "$tests/floatbox_first.pd"; [ -n "$declaration" ] && echo "$declaration"
    tail -n +2 "$tests/floatbox_first.pd"; } > "$dir/floatbox_first.pd"
  (cd "$dir" && HOME=$home timeout 20 "$pd" -nogui -batch -noprefs -open floatbox_first.pd) \
    > "$dir/stdout" 2> "$dir/console"
  diff -u "$tests/floatbox_first.out" "$dir/console" ||
    fail "floatbox_first with HOME=$home and '$declaration'"
}

cmake --install "$build" --component pd --prefix "$tmp/prefix" > "$tmp/install.log" ||
  { cat "$tmp/install.log"; fail "cmake --install --component pd"; }
extra=$tmp/prefix/lib/pd/extra
run_patches "$extra"
run_patches "$extra/number"
cp -rL "$extra" "$tmp/copied"
[ ! -L "$tmp/copied/floatbox/floatbox.pd_linux" ] || fail "cp -rL kept a link"
run_patches "$tmp/copied"

# Declarations in the patch itself: the copy by its full path.
mkdir -p "$tmp/empty-home"
run_declared "$tmp/empty-home" "#X declare -path $tmp/copied;"
run_declared "$tmp/empty-home" "#X declare -path $tmp/copied/number;"
run_declared "$tmp/empty-home" "#X declare -path $tmp/copied -lib number;"
# The user's own folders, which Pd searches without being told.
mkdir -p "$tmp/home1/.local/lib/pd" "$tmp/home2"
cp -r "$extra" "$tmp/home1/.local/lib/pd/extra"
cp -r "$extra" "$tmp/home2/pd-externals"
run_declared "$tmp/home1" ""
run_declared "$tmp/home2" ""

# The deken packages: each archive matches its .sha256 and holds one folder number/; the
# single-precision one, unpacked into an empty folder, is that folder for Pd's search path
# (deken adds it). The double-precision one holds its own external and no other: no Pd of
# that kind can be installed here to load it.
cmake --build "$build" --target pd-deken > "$tmp/deken.log" 2>&1 ||
  { cat "$tmp/deken.log"; fail "cmake --build --target pd-deken"; }
for float in 32 64; do
  dek=$(ls "$build"/packages/number\[v*\]"(Linux-"*"-$float).dek" 2> /dev/null | head -n1)
  [ -n "$dek" ] || fail "no deken package for $float-bit Pd"
  [ "$(sha256sum "$dek" | cut -d' ' -f1)" = "$(cat "$dek.sha256")" ] || fail "$dek.sha256 is wrong"
  mkdir -p "$tmp/deken$float"
  (cd "$tmp/deken$float" && cmake -E tar xf "$dek") || fail "cannot unpack $dek"
  [ "$(ls "$tmp/deken$float")" = number ] || fail "$dek holds more than number/"
done
run_patches "$tmp/deken32/number"
ls "$tmp/deken64/number"/number.linux-*-64.so > /dev/null 2>&1 || fail "no 64-bit external"
! ls "$tmp/deken64/number"/*.pd_linux > /dev/null 2>&1 ||
  fail "a 32-bit external in the 64-bit package"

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
