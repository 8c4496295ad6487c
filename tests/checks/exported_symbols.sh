#!/usr/bin/env bash
# The host library exports its C++ interface on purpose: every function and member
# function that embed.hpp declares with HOST_API is among the library's dynamic symbols,
# and no other C++ symbol of the host is (none of the private host::render, host::detail
# or Impl parts). Usage: exported_symbols.sh LIBRARY EMBED_HPP
set -euo pipefail
lib=$1
header=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The exported functions of the host's namespace, by name without parameters. A template
# function shows its return type first (std::forward<host::View&> instantiated in the
# library reads "host::View& std::forward<host::View&>"): the name is the last word once
# template arguments are dropped.
nm -D --defined-only -C "$lib" | sed -E 's/^[0-9a-f]+ [A-Za-z] //' |
  sed -E 's/\[abi:[a-z0-9]+\]//g; s/\(.*$//; :t; s/<[^<>]*>//g; tt; s/.* //' |
  grep '^host::' | sort -u > "$work/exported"

# The names embed.hpp declares for export: HOST_API functions at namespace level, and
# the out-of-line members of each HOST_API class (those declared without a body).
awk '
  /^HOST_API / {
    line = $0; sub(/\(.*/, "", line); n = split(line, w, /[ *&]+/); print "host::" w[n]; next
  }
  /^class HOST_API [A-Za-z_]+ \{/ { cls = $3; next }
  cls != "" && /^};/ { cls = ""; next }
  cls != "" && /^  [^ \/].*\(/ && !/\{/ && !/= delete/ && !/= default/ {
    line = $0; sub(/\(.*/, "", line); n = split(line, w, /[ *&]+/); print "host::" cls "::" w[n]
  }
' "$header" | sort -u > "$work/declared"

fail=0
if private=$(grep -E '^host::(render|detail)::|::Impl::' "$work/exported"); then
  echo "private symbols are exported:"; echo "$private"; fail=1
fi
if missing=$(comm -13 "$work/exported" "$work/declared") && [ -n "$missing" ]; then
  echo "declared for export in $(basename "$header") but not exported:"; echo "$missing"; fail=1
fi
if extra=$(comm -23 "$work/exported" "$work/declared") && [ -n "$extra" ]; then
  echo "exported but not declared in $(basename "$header"):"; echo "$extra"; fail=1
fi
echo "$(wc -l < "$work/exported") names of the host's C++ interface exported," \
  "$(wc -l < "$work/declared") declared with HOST_API"
exit $fail
