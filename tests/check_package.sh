#!/usr/bin/env bash
# Makes the Debian package from the build folder, extracts it into a fresh
# folder (nothing is installed on the machine) and runs the extracted program
# on the extracted example: it must build the same pages as the build does.
set -euo pipefail
build=$1
command -v dpkg-deb >/dev/null || { echo "dpkg-deb is missing; the package is not tested"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work/out" >/dev/null)
deb=$(ls "$work"/out/pelmoran_*.deb)
dpkg-deb -x "$deb" "$work/root"
prefix=$(grep -m1 '^CMAKE_INSTALL_PREFIX:' "$build/CMakeCache.txt" | cut -d= -f2)
bin="$work/root$prefix/bin/pelmoran"
docs="$work/root$prefix/share/doc/pelmoran"
for file in "$bin" "$work/root$prefix/share/man/man1/pelmoran.1" "$docs/TROB.TXT" "$docs/README.md" "$docs/LICENSE"; do
  [ -e "$file" ] || { echo "not in the package: ${file#"$work/root"}" >&2; exit 1; }
done
case "$("$bin" --help)" in
  *"TROB.TXT v $(cd "$docs" && pwd -P)."*) ;;
  *) echo "--help of the extracted program does not name its guide" >&2; exit 1 ;;
esac
cp -r "$docs/examples" "$work/packaged"
cp -r "$docs/examples" "$work/built"
(cd "$work/packaged" && "$bin" --check SITE.TXT && "$bin" SITE.TXT </dev/null >console.txt)
(cd "$work/built" && "$build/pelmoran" SITE.TXT </dev/null >console.txt)
grep -q "Hotovo, vse v poradku." "$work/packaged/console.txt" || { echo "the packaged program's run failed" >&2; exit 1; }
diff -r "$work/built" "$work/packaged"
ls "$work/packaged"/*.HTM >/dev/null
echo "packaged, extracted and run: $(basename "$deb")"
