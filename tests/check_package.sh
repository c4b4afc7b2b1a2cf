#!/usr/bin/env bash
# Makes the Debian package from the build folder, has lintian look at it where
# it is installed, extracts it into a fresh folder (nothing is installed on
# the machine) and runs the extracted program on the extracted example: it
# must build the same pages as the build does. The programs are hardened as
# hardening-check asks, where it is installed, and a second build of the
# same source in another folder makes the same package, byte for byte.
set -euo pipefail
build=$1 source=$2
command -v dpkg-deb >/dev/null || { echo "dpkg-deb is missing; the package is not tested"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Under /usr, as a distribution's package is, whatever prefix the build has.
prefix=/usr
(cd "$build" && cpack -G DEB -D CPACK_PACKAGING_INSTALL_PREFIX=$prefix -B "$work/out" >/dev/null)
deb=$(ls "$work"/out/pelmoran_*.deb)
dpkg-deb -x "$deb" "$work/root"
bin="$work/root$prefix/bin/pelmoran"
docs="$work/root$prefix/share/doc/pelmoran"
guides="$work/root$prefix/share/pelmoran"
man1="$work/root$prefix/share/man/man1"
# The language server is in the package where the build has it (it needs a
# JSON library).
server=() server_files=()
if [ -x "$build/pelmoran-lsp" ]; then
  server=(pelmoran-lsp) server_files=("$work/root$prefix/bin/pelmoran-lsp" "$man1/pelmoran-lsp.1.gz")
fi
for file in "$bin" "${server_files[@]}" "$man1/pelmoran.1.gz" "$man1/pelmoran-nolfn.1.gz" "$guides/TROB.TXT" "$guides/docs/guide.md" \
  "$guides/examples/SITE.TXT" "$docs/TROB.TXT" "$docs/examples/SITE.TXT" "$docs/README.md.gz" "$docs/copyright" \
  "$docs/NEWS.gz" "$docs/changelog.gz"; do
  [ -e "$file" ] || { echo "not in the package: ${file#"$work/root"}" >&2; exit 1; }
done
# The package is native, so its changelog is the Debian changelog; the
# project's history is NEWS.
zcat "$docs/changelog.gz" | dpkg-parsechangelog -l - -S Version | grep -qx "$(dpkg-deb -f "$deb" Version)" ||
  { echo "the package's changelog is not its Debian changelog" >&2; exit 1; }
# A distribution's checker finds nothing to say of the package.
if command -v lintian >/dev/null; then
  if ! said=$(lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1); then
    echo "$said" | grep -v "running with root privileges" >&2
    echo "lintian finds fault with the package" >&2
    exit 1
  fi
else
  echo "lintian is missing; the package is not checked by it"
fi
dpkg-deb -f "$deb" Depends | grep -q "libc6 (>=" || { echo "the package's dependency has no version" >&2; exit 1; }
setting() { sed -n "s/^$1:[^=]*=//p" "$build/CMakeCache.txt"; }
if [ "$(setting PELMORAN_SANITIZE)" = ON ]; then
  echo "a build with the sanitizers is no package's; its hardening is not checked"
elif command -v hardening-check >/dev/null; then
  hardening-check "$bin" "$work/root$prefix/bin/pelmoran-nolfn" "${server_files[@]:0:1}" >&2 || { echo "the programs are not hardened" >&2; exit 1; }
else
  echo "hardening-check is missing; the programs' hardening is not checked"
fi
if readelf -S "$bin" | grep -q "\.comment"; then echo "the program keeps its .comment section" >&2; exit 1; fi
cmake -S "$source" -B "$work/again" -DCMAKE_CXX_COMPILER="$(setting CMAKE_CXX_COMPILER)" \
  -DCMAKE_BUILD_TYPE="$(setting CMAKE_BUILD_TYPE)" -DCMAKE_INSTALL_PREFIX="$(setting CMAKE_INSTALL_PREFIX)" \
  -DCMAKE_CXX_FLAGS="$(setting CMAKE_CXX_FLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(setting CMAKE_EXE_LINKER_FLAGS)" -DPELMORAN_SANITIZE="$(setting PELMORAN_SANITIZE)" \
  -DPELMORAN_TESTS=OFF -DPELMORAN_DOS=OFF -DPELMORAN_WINDOWS=OFF -DPELMORAN_WEB=OFF \
  -DPELMORAN_LSP="$([ ${#server[@]} -gt 0 ] && echo ON || echo OFF)" >/dev/null
cmake --build "$work/again" -j "$(nproc)" --target pelmoran pelmoran-nolfn "${server[@]}" pelmoran_compressed_docs >/dev/null
(cd "$work/again" && cpack -G DEB -D CPACK_PACKAGING_INSTALL_PREFIX=$prefix -B "$work/out-again" >/dev/null)
cmp "$deb" "$work"/out-again/pelmoran_*.deb || { echo "two builds of the package differ" >&2; exit 1; }
case "$(LC_ALL=cs_CZ.UTF-8 "$bin" --help)" in
  *"Navod: $(cd "$guides" && pwd -P)/TROB.TXT"*) ;;
  *) echo "--help of the extracted program does not name its guide" >&2; exit 1 ;;
esac
cp -r "$guides/examples" "$work/packaged"
cp -r "$guides/examples" "$work/built"
(cd "$work/packaged" && "$bin" --check SITE.TXT && "$bin" SITE.TXT </dev/null >console.txt)
(cd "$work/built" && "$build/pelmoran" SITE.TXT </dev/null >console.txt)
grep -q "Hotovo, vse v poradku." "$work/packaged/console.txt" || { echo "the packaged program's run failed" >&2; exit 1; }
diff -r "$work/built" "$work/packaged"
ls "$work/packaged"/*.HTM >/dev/null
echo "packaged, extracted and run: $(basename "$deb")"
