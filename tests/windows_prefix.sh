#!/usr/bin/env bash
# Makes the wine prefix of this test run anew, for every Windows case.
set -euo pipefail
prefix=$1/windows-work/prefix
rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
WINEPREFIX=$prefix WINEDEBUG=-all wineboot -i >/dev/null 2>&1
# The registry reaches the prefix when the server ends.
WINEPREFIX=$prefix wineserver -w
[ -e "$prefix/system.reg" ] || { echo "wine made no prefix in $prefix" >&2; exit 1; }
echo "wine prefix ready"
