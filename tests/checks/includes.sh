#!/usr/bin/env bash
# Checks every include of the plug-in, the host library and boxhost against the layers
# table beside this script: a quoted include that runs the wrong way (a lower layer
# including a higher one, a folder reaching round the face of another) or an outside
# library's header outside the folders that may use it fails the check, with the file,
# the line and the rule. Usage: includes.sh SOURCE_DIR
set -euo pipefail
top=${1:?usage: includes.sh SOURCE_DIR}
table="$(cd "$(dirname "$0")" && pwd)/layers"
[ -r "$table" ] || { echo "includes.sh: cannot read $table" >&2; exit 2; }
cd "$top"

failures=$(
  find host/src app number -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' -o \
    -name '*.hpp' \) -print | sort |
    while IFS= read -r file; do
      grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$file" || true
    done |
    awk -v table="$table" '
      function starts(s, p) { return substr(s, 1, length(p)) == p }
      # Whether PATH is the place P or lies inside it.
      function within(path, p) { return path == p || starts(path, p "/") }
      BEGIN {
        while ((getline line < table) > 0) {
          sub(/#.*/, "", line)
          n = split(line, w, /[[:space:]]+/)
          if (n < 2 || w[1] == "") continue
          if (substr(w[1], 1, 1) == "!") {
            lib[++libs] = substr(w[1], 2)
            libplaces[libs] = ""
            for (i = 2; i <= n; i++) if (w[i] != "") libplaces[libs] = libplaces[libs] " " w[i]
          } else {
            row[++rows] = w[1]
            allowed[rows] = ""
            for (i = 2; i <= n; i++) if (w[i] != "") allowed[rows] = allowed[rows] " " w[i]
          }
        }
      }
      {
        # FILE:LINE:#include ...
        file = $0; sub(/:.*/, "", file)
        rest = substr($0, length(file) + 2)
        lineno = rest; sub(/:.*/, "", lineno)
        text = substr(rest, length(lineno) + 2)
        quoted = text ~ /"/
        name = text
        if (quoted) { sub(/^[^"]*"/, "", name); sub(/".*/, "", name) }
        else { sub(/^[^<]*</, "", name); sub(/>.*/, "", name) }
        if (quoted) {
          best = 0
          for (r = 1; r <= rows; r++)
            if (within(file, row[r]) && (best == 0 || length(row[r]) > length(row[best]))) best = r
          if (best == 0) {
            print file ":" lineno ": no row of the layers table covers this file"
            next
          }
          n = split(allowed[best], a, " ")
          ok = 0
          for (i = 1; i <= n; i++) {
            if (substr(a[i], length(a[i])) == "/" ? starts(name, a[i]) : name == a[i]) ok = 1
          }
          if (!ok) print file ":" lineno ": \"" name "\" is not among what " row[best] \
            " may include (" substr(allowed[best], 2) ")"
        } else {
          for (l = 1; l <= libs; l++) {
            if (!starts(name, lib[l])) continue
            n = split(libplaces[l], p, " ")
            ok = 0
            for (i = 1; i <= n; i++) if (within(file, p[i])) ok = 1
            if (!ok) print file ":" lineno ": <" name "> may be included only in" libplaces[l]
          }
        }
      }'
)
if [ -n "$failures" ]; then
  printf '%s\n' "$failures" >&2
  echo "includes.sh: includes that run against the layers of tests/checks/layers" >&2
  exit 1
fi
