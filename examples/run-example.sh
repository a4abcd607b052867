#!/bin/sh
# Runs wendrop on a scratch copy of the example board and shows the bulletin it wrote.
# WENDROP and VIEWER are the two programs. WORKDIR is made afresh: one left by an earlier run
# of this script is emptied first, and any other directory that holds files is refused.
set -eu
if [ $# -ne 3 ]; then
  echo "usage: $0 WENDROP VIEWER WORKDIR" >&2
  exit 2
fi
wendrop=$1
viewer=$2
work=$3
examples=$(cd "$(dirname "$0")" && pwd)
# The programs run from inside WORKDIR, so relative paths are taken from here first.
case $wendrop in /*) ;; */*) wendrop=$PWD/$wendrop ;; esac
case $viewer in /*) ;; */*) viewer=$PWD/$viewer ;; esac

marker=.wendrop-example
if [ -e "$work" ] && { [ ! -d "$work" ] ||
  { [ ! -f "$work/$marker" ] && [ -n "$(ls -A "$work")" ]; }; }; then
  echo "$0: $work is not a new or empty directory, nor one this script made" >&2
  exit 2
fi
rm -rf "$work"
mkdir -p "$work"
: >"$work/$marker"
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
