#!/usr/bin/env bash
# Makes the Debian packages of the build with CPack and checks them as a Debian user
# would meet them: boxhost and libhostapi-dev, dependencies computed from the binaries
# (with fonts-dejavu-core), stripped binaries, a maintainer, copyright files, the
# package version that boxhost --version prints; then unpacks both into a scratch root
# (dpkg -x) and runs the installed demo from there. Usage: package_test.sh BUILD.
# Skipped (77) without dpkg-deb or dpkg-shlibdeps.
set -euo pipefail
build=$1
for tool in cpack dpkg-deb dpkg-shlibdeps file; do
  command -v "$tool" > /dev/null || { echo "no $tool"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
version=$("$build/boxhost" --version | awk '{print $2}')
main=$(ls "$work/out"/boxhost_*.deb)
dev=$(ls "$work/out"/libhostapi-dev_*.deb)
field() { dpkg-deb -f "$1" "$2"; }

[ "$(field "$main" Package)" = boxhost ] || fail "package name $(field "$main" Package)"
[ "$(field "$dev" Package)" = libhostapi-dev ] || fail "package name $(field "$dev" Package)"
for deb in "$main" "$dev"; do
  [ "$(field "$deb" Version)" = "$version" ] ||
    fail "$(basename "$deb"): version $(field "$deb" Version), boxhost --version says $version"
  [[ "$(field "$deb" Maintainer)" =~ ^[^\<]+\ \<[^\>]+@[^\>]+\>$ ]] ||
    fail "$(basename "$deb"): maintainer '$(field "$deb" Maintainer)'"
done
depends=$(field "$main" Depends)
for need in fonts-dejavu-core libc6 libcairo2 libpango-1.0-0 libsdl2-2.0-0 libstdc++6; do
  [[ ", $depends," == *", $need"[\ ,]* ]] || fail "boxhost does not depend on $need: $depends"
done
[ "$(field "$dev" Depends)" = "boxhost (= $version)" ] ||
  fail "libhostapi-dev depends on '$(field "$dev" Depends)'"

root=$work/root
dpkg -x "$main" "$root"
dpkg -x "$dev" "$root"
for f in usr/share/doc/boxhost/copyright usr/share/doc/libhostapi-dev/copyright \
  usr/share/man/man1/boxhost.1.gz usr/share/bash-completion/completions/boxhost \
  usr/include/host/host.h; do
  [ -f "$root/$f" ] || fail "not in the packages: $f"
done
while IFS= read -r -d '' binary; do
  if file "$binary" | grep -q 'not stripped'; then fail "not stripped: ${binary#"$root"}"; fi
done < <(find "$root" -type f \( -name boxhost -o -name '*.so*' \) -print0)

cd "$work"
examples=$root/usr/share/boxhost/examples
env -u BOXHOST_LOCALE_DIR -u BOXHOST_PLUGIN_PATH "$root/usr/bin/boxhost" \
  --open "$examples/demo.json" "$examples/demo.bh" > demo.out
grep -q "^in.0: int 60$" demo.out ||
  { cat demo.out; fail "the packaged demo printed no outlet line"; }
[ -s demo.png ] || fail "the packaged demo wrote no picture"
echo "packages: $(basename "$main") $(basename "$dev"); boxhost depends on: $depends"
