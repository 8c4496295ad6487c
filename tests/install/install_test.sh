#!/usr/bin/env bash
# Installs the built tree into a /usr-like scratch prefix and uses it as a newcomer would:
#  - the installed boxhost runs the installed demo (finding its plug-in folder and
#    catalogues from its own folder);
#  - the SDK is there whole: headers, the version, the pkg-config files, the CMake
#    package, the guide, the compatibility policy, the API reference and the examples;
#  - every example plug-in builds from its installed folder against the installed SDK
#    alone, without a warning (-Wall -Wextra -pedantic -Werror), and passes its boxhost
#    script; the counter also builds through pkg-config and with one compiler line; the
#    template builds and passes once copied and renamed as its README says; the example
#    host program builds on host/embed.hpp and drives the counter;
#  - a plug-in loads into the installed boxhost named with --plugin, from a folder in
#    BOXHOST_PLUGIN_PATH, and installed into the plug-in folder;
#  - each plug-in of tests/install/misuse builds and is reported as its .err file says.
# Usage: install_test.sh BUILD LIBDIR SOURCE_DIR CC CXX SANITIZE, LIBDIR being the build's
# library folder under the prefix (lib/x86_64-linux-gnu for a build configured for /usr on
# Debian), CC and CXX the build's compilers, SANITIZE ON for a sanitizer build (whose host
# library only a program built with the sanitizers may link).
set -euo pipefail
build=$1
libdir=$2
source_dir=$3
cc=$4
cxx=$5
sanitize=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/root/usr
fail() { echo "$*"; exit 1; }
strict="-Wall -Wextra -pedantic -Werror"  # what a plug-in developer's build might say

cmake --install "$build" --prefix "$prefix" > "$work/install.log"
boxhost="$prefix/bin/boxhost"
run() { env -u BOXHOST_LOCALE_DIR -u BOXHOST_PLUGIN_PATH "$@"; }
docdir=share/doc/libhostapi-dev
for f in bin/boxhost "$libdir/boxhost/plugins/number.so" "$libdir/pkgconfig/hostapi.pc" \
  "$libdir/pkgconfig/hostapi-embed.pc" "$libdir/cmake/hostapi/hostapi-config.cmake" \
  "$libdir/cmake/hostapi/hostapi-boxhost-test.cmake" include/host/host.h \
  include/host/version.h include/host/embed.hpp share/boxhost/examples/demo.json \
  share/bash-completion/completions/boxhost "$docdir/writing-plugins.md" "$docdir/plugins.md" \
  "$docdir/compatibility.md" "$docdir/reference/html/index.html" \
  "$docdir/reference/html/boxes_8h.html" "$docdir/examples/plugins/README.md" \
  "$docdir/examples/host-program/runbox.cpp"; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
ls "$prefix/$libdir"/libhostapi.so.0* > /dev/null || fail "no installed host library in $libdir"
[ ! -e "$prefix/share/boxhost/examples/plugins" ] ||
  fail "the example plug-ins are installed with boxhost's examples too"

mkdir "$work/run"
cd "$work/run"
run "$boxhost" --open "$prefix/share/boxhost/examples/demo.json" \
  "$prefix/share/boxhost/examples/demo.bh" > demo.out
[ -s demo.png ] || fail "the installed demo wrote no picture"
grep -q "^in.0: int 60$" demo.out ||
  { cat demo.out; fail "the installed demo printed no outlet line"; }
out=$(run "$boxhost" --lang de -e "new a number" -e "get a minimum")
[ "$out" = "a minimum <keine>" ] || fail "installed catalogue not used: $out"

# ---- pkg-config: the file finds the tree from its own folder and needs no other package.
export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
export PKG_CONFIG_LIBDIR=$PKG_CONFIG_PATH  # only this file, not the system's
pc_include=$(pkg-config --variable=includedir hostapi)
pc_plugins=$(pkg-config --variable=plugindir hostapi)
pc_docs=$(pkg-config --variable=docdir hostapi)
[ "$(realpath "$pc_include")" = "$(realpath "$prefix/include")" ] ||
  fail "hostapi.pc: includedir $pc_include is not $prefix/include"
[ "$(realpath "$pc_plugins")" = "$(realpath "$prefix/$libdir/boxhost/plugins")" ] ||
  fail "hostapi.pc: plugindir $pc_plugins is not the plug-in folder"
[ "$(realpath "$pc_docs")" = "$(realpath "$prefix/$docdir")" ] ||
  fail "hostapi.pc: docdir $pc_docs is not $prefix/$docdir"
requires=$(pkg-config --print-requires --print-requires-private hostapi)
[ -z "$requires" ] || fail "hostapi.pc requires $requires"
version=$(pkg-config --modversion hostapi)
header_version=$(printf '#include <host/version.h>\n%s\n' \
  "HOSTAPI_VERSION_MAJOR HOSTAPI_VERSION_MINOR HOSTAPI_VERSION_PATCH" |
  "$cc" -E -P -I"$pc_include" - | tail -1 | tr ' ' .)
[ "$header_version" = "$version" ] ||
  fail "host/version.h says $header_version, hostapi.pc $version"
pc_flags() { pkg-config "$@" hostapi; }
# shellcheck disable=SC2046
"$cc" -shared -fPIC -Wall -Werror -DPLUGIN_CLASS='"viapkgconfig"' -o viapkgconfig.so \
  "$source_dir/tests/fixtures/plugin/plugin.c" $(pc_flags --cflags --libs)
line=$(run "$boxhost" --plugin "$work/run/viapkgconfig.so" -e classes | grep viapkgconfig)
[ "$line" = "class box viapkgconfig $work/run/viapkgconfig.so" ] || fail "classes: $line"

# boxhost SCRIPT with PLUGIN, in the script's folder, prints EXPECTED (a file) and exits 0.
expect_run() {
  local plugin=$1 script=$2 expected=$3 got
  got=$(cd "$(dirname "$script")" && run "$boxhost" --plugin "$plugin" "$(basename "$script")") ||
    fail "boxhost failed on $script with $plugin"
  [ "$got" = "$(cat "$expected")" ] ||
    { echo "$got" | diff "$expected" - || true; fail "$script with $plugin printed the above"; }
}

# The counter through pkg-config, with what hostapi_add_plugin adds, and with one line.
counter=$prefix/$docdir/examples/plugins/counter
# shellcheck disable=SC2046
"$cc" -shared -fPIC $strict $(pc_flags --variable=plugin_cflags) -o counter-pc.so \
  "$counter/counter.c" $(pc_flags --cflags --libs) $(pc_flags --variable=plugin_ldflags)
exports=$(nm -D --defined-only counter-pc.so | awk '{print $3}' | grep -v '^_' || true)
[ "$exports" = "ext_main" ] || fail "the plug-in built through pkg-config exports: $exports"
"$cc" -shared -fPIC $strict -o counter-line.so "$counter/counter.c" -I"$prefix/include" \
  -L"$prefix/$libdir" -lhostapi
for plugin in counter-pc.so counter-line.so; do
  expect_run "$work/run/$plugin" "$counter/counter.bh" "$counter/counter.out"
done

# The embedding pkg-config file names the library and Cairo (found among the system's).
embed_requires=$(PKG_CONFIG_LIBDIR="$PKG_CONFIG_PATH:$(env -u PKG_CONFIG_LIBDIR -u \
  PKG_CONFIG_PATH pkg-config --variable pc_path pkg-config)" pkg-config --print-requires \
  hostapi-embed)
[[ "$embed_requires" == *hostapi* && "$embed_requires" == *cairo* ]] ||
  fail "hostapi-embed.pc requires '$embed_requires'"
unset PKG_CONFIG_PATH PKG_CONFIG_LIBDIR

# ---- The example plug-ins, from the installed SDK alone: each a CMake project with its
# test. Nothing of the source tree is on a compiler line.
examples=$prefix/$docdir/examples
build_project() {  # SOURCE BUILD [EXTRA-CXX-FLAGS]
  local src=$1 out=$2 extra=${3:-}
  CC=$cc CXX=$cxx cmake -S "$src" -B "$out" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_C_FLAGS="$strict" -DCMAKE_CXX_FLAGS="$strict $extra" \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON > "$out.log" 2>&1 ||
    { cat "$out.log"; fail "$src does not configure"; }
  cmake --build "$out" >> "$out.log" 2>&1 || { cat "$out.log"; fail "$src does not build"; }
  ! grep -q "$source_dir" "$out/compile_commands.json" ||
    fail "$src was built with the source tree on its compiler line"
}
test_project() {  # BUILD
  run ctest --test-dir "$1" --output-on-failure > "$1.test.log" 2>&1 ||
    { cat "$1.test.log"; fail "the test of $1 failed"; }
  grep -q "100% tests passed, 0 tests failed out of [1-9]" "$1.test.log" ||
    { cat "$1.test.log"; fail "$1 ran no test"; }
}
for project in counter fader average template; do
  build_project "$examples/plugins/$project" "$work/run/$project"
  test_project "$work/run/$project"
done

# The template, copied and renamed as its README says.
cp -r "$examples/plugins/template" gain
chmod -R u+w gain
(cd gain && for f in mybox.*; do mv "$f" "gain${f#mybox}"; done &&
  sed -i 's/mybox/gain/g' CMakeLists.txt gain.c gain.bh gain.out)
build_project gain "$work/run/gain-build"
test_project "$work/run/gain-build"
grep -q "^class box gain " <(run "$boxhost" --plugin gain-build/gain.so -e classes) ||
  fail "the renamed template registers no class gain"

# The host program on embed.hpp drives the counter built above. A sanitizer build's host
# library runs only in a program built with the sanitizers.
sanitizer_flags=""
if [ "$sanitize" = ON ]; then sanitizer_flags="-fsanitize=address,undefined"; fi
build_project "$examples/host-program" "$work/run/runbox" "$sanitizer_flags"
got=$(run "$work/run/runbox/runbox" "$work/run/counter/counter.so" counter 5 bang reset bang)
expected=$(printf '%s\n' "host API $version" "outlet 0: int 5" "outlet 0: int 6" "outlet 0: int 1")
[ "$got" = "$expected" ] || { echo "$got"; fail "runbox printed the above"; }

# ---- The CMake package: hostapi_add_plugin builds a module that exports ext_main alone.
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

# ---- Misuse: each case builds against the installed headers and is reported.
misuse=$source_dir/tests/install/misuse
mkdir misuse
for source in "$misuse"/*.c "$misuse"/*.cpp; do
  name=$(basename "${source%.*}")
  plugin=$work/run/misuse/$name.so
  compiler=$cc
  [[ "$source" == *.cpp ]] && compiler=$cxx
  "$compiler" -shared -fPIC $strict -o "$plugin" "$source" -I"$prefix/include" \
    -L"$prefix/$libdir" -lhostapi || fail "the misuse case $name does not build"
  status=0
  (cd "$misuse" && run "$boxhost" --plugin "$plugin" "$name.bh") > "misuse/$name.out" \
    2> "misuse/$name.err" || status=$?
  expected_status=0
  [ -f "$misuse/$name.status" ] && expected_status=$(cat "$misuse/$name.status")
  [ "$status" = "$expected_status" ] || fail "misuse $name: exit status $status"
  sed "s|@PLUGIN@|$plugin|g" "$misuse/$name.err" | diff - "misuse/$name.err" ||
    fail "misuse $name: standard error differs (above)"
  if [ -f "$misuse/$name.out" ]; then
    diff "$misuse/$name.out" "misuse/$name.out" || fail "misuse $name: standard output differs"
  else
    [ ! -s "misuse/$name.out" ] || fail "misuse $name printed $(cat "misuse/$name.out")"
  fi
done
echo "install test passed ($libdir)"
