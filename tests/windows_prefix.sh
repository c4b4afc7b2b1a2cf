#!/usr/bin/env bash
# Makes the wine prefix of this test run anew, for every Windows case. Where
# wine is installed but cannot make a prefix on this machine, it prints what
# wine said and skips (exit 77), so that the cases skip with it; it fails
# instead when PELMORAN_WINDOWS_REQUIRED is set.
set -uo pipefail
work=$1/windows-work
prefix=$work/prefix
# wine leaves a folder of its server's in TMPDIR at every start; the cases
# keep them here, not in the machine's /tmp.
export TMPDIR=$work/tmp
rm -rf "$prefix" "$TMPDIR"
mkdir -p "$TMPDIR"
if WINEPREFIX=$prefix WINEDEBUG=-all wineboot -i >"$work/wineboot.log" 2>&1 &&
  # The registry reaches the prefix when the server ends.
  WINEPREFIX=$prefix wineserver -w >>"$work/wineboot.log" 2>&1 &&
  [ -e "$prefix/system.reg" ]; then
  echo "wine prefix ready"
  exit 0
fi
echo "wine could not make a prefix in $prefix; it said:"
cat "$work/wineboot.log"
echo "as $(id -un) ($(id -u)); $(ls -ldn "$work" "$TMPDIR" | tr '\n' ';')"
rm -rf "$prefix"
[ -n "${PELMORAN_WINDOWS_REQUIRED:-}" ] && exit 1
exit 77
