#!/bin/sh
# Runs wendrop on a scratch copy of the example board and shows the bulletin it wrote.
# Usage: run-example.sh WENDROP VIEWER WORKDIR
set -eu
wendrop=$1
viewer=$2
work=$3
examples=$(cd "$(dirname "$0")" && pwd)

rm -rf "$work"
mkdir -p "$work"
cp -R "$examples/c" "$examples/wendrop.cfg" "$work/"
cd "$work"

# Drive C: of the setup file is this scratch copy.
status=0
WENDROP_DRIVE_C="$work/c" "$wendrop" wendrop.cfg || status=$?

bulletin=c/ostrel/display/CALLERS.BBS
if [ -f "$bulletin" ]; then
  printf '\nThe bulletin %s, as a caller sees it:\n\n' "$work/$bulletin"
  "$viewer" "$bulletin"
fi
if [ -f WENDROP.ERR ]; then
  printf '\nThe error log %s:\n' "$work/WENDROP.ERR"
  cat WENDROP.ERR
fi
exit "$status"
