#!/usr/bin/env bash
# Installs the built tree into a /usr-like scratch prefix and uses it as a newcomer
# would: the installed boxhost runs the installed demo (finding its plug-in folder and
# catalogues from its own folder), and a plug-in builds against the installed host
# library both through pkg-config and through the CMake package, and loads into the
# installed boxhost: named with --plugin, from a folder in BOXHOST_PLUGIN_PATH, and
# installed into the plug-in folder. Usage: install_test.sh BUILD LIBDIR SOURCE_DIR,
# LIBDIR being the build's library folder under the prefix (lib/x86_64-linux-gnu for a
# build configured for /usr on Debian).
set -euo pipefail
build=$1
libdir=$2
source_dir=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/root/usr
fail() { echo "$*"; exit 1; }

cmake --install "$build" --prefix "$prefix" > "$work/install.log"
boxhost="$prefix/bin/boxhost"
run() { env -u BOXHOST_LOCALE_DIR -u BOXHOST_PLUGIN_PATH "$@"; }
for f in bin/boxhost "$libdir/boxhost/plugins/number.so" "$libdir/pkgconfig/hostapi.pc" \
  "$libdir/cmake/hostapi/hostapi-config.cmake" include/host/host.h \
  share/boxhost/examples/demo.json share/bash-completion/completions/boxhost; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
ls "$prefix/$libdir"/libhostapi.so.0* > /dev/null || fail "no installed host library in $libdir"
[ ! -e "$prefix/include/host/embed.hpp" ] || fail "the C++ interface of host programs is installed"

mkdir "$work/run"
cd "$work/run"
run "$boxhost" --open "$prefix/share/boxhost/examples/demo.json" \
  "$prefix/share/boxhost/examples/demo.bh" > demo.out
[ -s demo.png ] || fail "the installed demo wrote no picture"
grep -q "^in.0: int 60$" demo.out ||
  { cat demo.out; fail "the installed demo printed no outlet line"; }
out=$(run "$boxhost" --lang de -e "new a number" -e "get a minimum")
[ "$out" = "a minimum <keine>" ] || fail "installed catalogue not used: $out"

# pkg-config: the file finds the tree from its own folder and needs no other package.
export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
export PKG_CONFIG_LIBDIR=$PKG_CONFIG_PATH  # only this file, not the system's
pc_include=$(pkg-config --variable=includedir hostapi)
pc_plugins=$(pkg-config --variable=plugindir hostapi)
[ "$(realpath "$pc_include")" = "$(realpath "$prefix/include")" ] ||
  fail "hostapi.pc: includedir $pc_include is not $prefix/include"
[ "$(realpath "$pc_plugins")" = "$(realpath "$prefix/$libdir/boxhost/plugins")" ] ||
  fail "hostapi.pc: plugindir $pc_plugins is not the plug-in folder"
requires=$(pkg-config --print-requires --print-requires-private hostapi)
[ -z "$requires" ] || fail "hostapi.pc requires $requires"
# shellcheck disable=SC2046
cc -shared -fPIC -Wall -Werror -DPLUGIN_CLASS='"viapkgconfig"' -o viapkgconfig.so \
  "$source_dir/tests/fixtures/plugin/plugin.c" $(pkg-config --cflags --libs hostapi)
line=$(run "$boxhost" --plugin "$work/run/viapkgconfig.so" -e classes | grep viapkgconfig)
[ "$line" = "class box viapkgconfig $work/run/viapkgconfig.so" ] || fail "classes: $line"

# The CMake package: hostapi_add_plugin builds a module that exports ext_main alone.
unset PKG_CONFIG_PATH PKG_CONFIG_LIBDIR
cmake -S "$source_dir/tests/fixtures/plugin" -B cmake-build -DCMAKE_PREFIX_PATH="$prefix" \
  > cmake.log || { cat cmake.log; fail "the plug-in project does not configure"; }
cmake --build cmake-build > build.log || { cat build.log; fail "the plug-in does not build"; }
exports=$(nm -D --defined-only cmake-build/viacmake.so | awk '{print $3}' | grep -v '^_' || true)
[ "$exports" = "ext_main" ] || fail "the plug-in exports: $exports"
mkdir folder
cp cmake-build/viacmake.so folder/
line=$(BOXHOST_PLUGIN_PATH="/nonexistent:$work/run/folder" "$boxhost" -e classes | grep viacmake)
[ "$line" = "class box viacmake $work/run/folder/viacmake.so" ] || fail "classes: $line"
cmake --install cmake-build > /dev/null
[ -f "$prefix/$libdir/boxhost/plugins/viacmake.so" ] || fail "not installed into HOSTAPI_PLUGIN_DIR"
run "$boxhost" -e classes | grep -q "^class box viacmake " ||
  fail "a plug-in installed into the plug-in folder is not loaded"
echo "install test passed ($libdir)"
