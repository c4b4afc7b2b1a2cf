#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks the three kinds of file,
# and that the man page renders without a warning.
set -euo pipefail
build=$1 source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/pelmoran share/man/man1/pelmoran.1 share/doc/Pelmoran/TROB.TXT share/doc/Pelmoran/examples/SITE.TXT; do
  [ -e "$prefix/$file" ] || { echo "not installed: $file" >&2; exit 1; }
done
if command -v man >/dev/null; then
  warnings=$(MANWIDTH=80 man --warnings -l "$source/pelmoran.1" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "man page warnings: $warnings" >&2; exit 1; }
fi
echo "installed and rendered"
