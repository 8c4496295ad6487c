#!/usr/bin/env bash
# Installs the built tree into a temporary prefix and uses it as a newcomer would: the
# installed boxhost runs the installed demo (finding its plug-in and catalogues from
# its own folder), and a plug-in source builds against the installed headers through
# the pkg-config file.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$prefix" "$work"' EXIT

cmake --install "$build" --prefix "$prefix" > "$work/install.log"

boxhost="$prefix/bin/boxhost"
examples="$prefix/share/boxhost/examples"
[ -x "$boxhost" ] || { echo "no installed boxhost"; exit 1; }
[ -f "$examples/demo.json" ] || { echo "no installed demo"; exit 1; }

cd "$work"
env -u BOXHOST_LOCALE_DIR "$boxhost" --open "$examples/demo.json" "$examples/demo.bh" > demo.out
[ -s demo.png ] || { echo "the installed demo wrote no picture"; exit 1; }
grep -q "^in.0: int 60$" demo.out ||
  { echo "the installed demo printed no outlet line"; cat demo.out; exit 1; }

# The installed German catalogue is found without the environment's help.
out=$(env -u BOXHOST_LOCALE_DIR "$boxhost" --lang de -e "new a number" -e "get a minimum")
[ "$out" = "a minimum <keine>" ] || { echo "installed catalogue not used: $out"; exit 1; }

# A plug-in builds against the installed headers and library.
cat > plugin.c <<'C'
#include "host/host.h"
void ext_main(void *r) { (void)r; (void)gensym("installed"); }
C
flags=$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs hostapi)
# shellcheck disable=SC2086
cc -shared -fPIC -o plugin.so plugin.c $flags
env -u BOXHOST_LOCALE_DIR "$boxhost" --plugin "$work/plugin.so" -e "echo loaded" > plugin.out
[ "$(cat plugin.out)" = "loaded" ] ||
  { echo "the installed boxhost did not run the plug-in"; exit 1; }
echo "install test passed"
