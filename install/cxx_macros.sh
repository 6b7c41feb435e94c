#!/bin/sh
# Writes the macros that the C++ compiler of the applications' builds
# predefines (unix, linux, ...) and that a model could give as a name (none
# holding "__" or beginning with '_' and a capital, which load refuses
# anyway), one a line, sorted: the installation keeps them, so that load
# reads them instead of asking the compiler at every call.
# Usage: cxx_macros.sh <c++ compiler> <output>
set -e
out=$2
"$1" -dM -E -x c++ /dev/null | awk '$1 == "#define" { sub(/\(.*/, "", $2); print $2 }' > "$out.all"
if [ ! -s "$out.all" ]; then
  echo "$1 -dM -E tells no predefined macro" >&2
  rm -f "$out.all"
  exit 1
fi
grep -v -E '__|^_[A-Z]' "$out.all" | LC_ALL=C sort -u > "$out.new" || true
rm -f "$out.all"
mv "$out.new" "$out"
