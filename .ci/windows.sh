#!/usr/bin/env bash
# The Windows build: cross-compiled with Debian's mingw-w64 toolchain and run under Wine. Builds
# build-windows, runs its test suite (and the live console test under a pseudo-terminal, which
# Wine turns into a console), then runs the Windows wendrop.exe on a scratch copy of the example
# board and compares its bulletin and screen, byte for byte, with the Linux build's, both dated
# by the real clock. Last, Ctrl-C in the middle of a pass must end the run with 130 and keep
# the rows written. Every step that runs Wine has a time limit, so a hang fails at once.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

# The posix-threads compiler: under the win32 variant GoogleTest does not build. Without
# recommends, wine and wine64 come alone, with no 32-bit Wine and no i386 architecture.
source .ci/install-missing.sh
install_missing cmake ninja-build googletest g++-mingw-w64-x86-64-posix wine64 wine

echo "== Windows build"
cmake --preset windows -DWENDROP_WERROR=ON >/dev/null
cmake --build build-windows
# The Linux program the bulletin is compared with; .ci/run has built it by now.
linux_build=${WENDROP_LINUX_BUILD:-build}
if [ ! -x "$linux_build/wendrop" ]; then
  cmake -S . -B "$linux_build" -G Ninja >/dev/null
  cmake --build "$linux_build" --target wendrop
fi
linux_wendrop="$(cd "$linux_build" && pwd)/wendrop"
windows_wendrop="$repo/build-windows/wendrop.exe"

wine=$(grep '^WENDROP_WINE:' build-windows/CMakeCache.txt | cut -d= -f2)
scratch=$(mktemp -d)
export WINEPREFIX="$scratch/prefix"
export WINEDEBUG=-all,err+module
unset DISPLAY
finish() {
  wineserver -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap finish EXIT
# A fresh prefix; making it says a few things of its own, which are no test's business.
timeout 300 wineboot -i >"$scratch/wineboot.log" 2>&1

echo "== Windows tests under Wine"
ctest --test-dir build-windows --output-on-failure -j "$(nproc)"

echo "== The live console, under a pseudo-terminal"
# What Wine's console sends the terminal is full of control sequences; without them, the
# report must say that the one test ran and passed.
live_test=ConsoleTest.ConsoleShowsTheModelAndIsRestoredAtTheEnd
timeout 120 script -qec "$wine build-windows/wendrop_tests.exe --gtest_color=no --gtest_filter=$live_test" \
  /dev/null </dev/null >"$scratch/live.raw" || true
LC_ALL=C sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' "$scratch/live.raw" | tr -d '\r' >"$scratch/live.txt"
if ! grep -q '^\[  PASSED  \] 1 test\.$' "$scratch/live.txt"; then
  grep -v '^ *$' "$scratch/live.txt"
  echo "The live console test failed or did not run" >&2
  exit 1
fi

echo "== The example board, Windows against Linux"
# Linux: drive C: is the scratch copy's c/. Windows: C:\Ostrel is drive C: of the Wine prefix,
# where the copy finds the upper-cased names of the setup file by itself. Both bulletins carry
# the day's date, so the pair is run again when midnight falls between them.
linux_bulletin="$scratch/linux/c/ostrel/display/CALLERS.BBS"
windows_bulletin="$WINEPREFIX/drive_c/ostrel/display/CALLERS.BBS"
run_both() {
  rm -rf "$scratch/linux" "$scratch/windows" "$WINEPREFIX/drive_c/ostrel"
  mkdir "$scratch/linux" "$scratch/windows"
  cp -R examples/c examples/wendrop.cfg "$scratch/linux/"
  cp examples/wendrop.cfg "$scratch/windows/"
  cp -R examples/c/ostrel "$WINEPREFIX/drive_c/"
  (cd "$scratch/linux" &&
    WENDROP_DRIVE_C="$scratch/linux/c" timeout 60 "$linux_wendrop" wendrop.cfg >screen.txt)
  (cd "$scratch/windows" && timeout 120 "$wine" "$windows_wendrop" wendrop.cfg >screen.txt)
}
for _ in 1 2; do
  day_before=$(date +%m-%d-%Y)
  run_both
  [ "$(date +%m-%d-%Y)" = "$day_before" ] && break
done
cmp "$linux_bulletin" "$windows_bulletin"
cmp "$scratch/linux/screen.txt" "$scratch/windows/screen.txt"
for dir in linux windows; do
  if [ -e "$scratch/$dir/WENDROP.ERR" ]; then
    echo "The $dir run wrote an error log" >&2
    exit 1
  fi
done
echo "Same bulletin ($(wc -c <"$windows_bulletin") bytes, dated $day_before) and same screen"

echo "== Ctrl-C in the middle of the pass"
# The callers log is a pipe that this script feeds, so the run waits after two lines, one a
# listed call; Wine hands SIGINT to the program as Ctrl-C. Opened for reading and writing, the
# pipe never blocks this script, even when the program does not get as far as the log.
interrupted="$scratch/interrupted"
mkdir "$interrupted"
cp -R examples/c "$interrupted/"
printf 'OSTREL=C\\OSTREL\r\nTEXT=CALLERS.BBS\r\n' >"$interrupted/setup.cfg"
rm "$interrupted/c/ostrel/mwork/callers.log"
mkfifo "$interrupted/c/ostrel/mwork/callers.log"
bulletin="$interrupted/c/ostrel/display/CALLERS.BBS"
status=0
(
  cd "$interrupted"
  "$wine" "$windows_wendrop" setup.cfg >screen.txt &
  pid=$!
  exec 3<>c/ostrel/mwork/callers.log
  printf '*\r\nAnn logged in on x 09:02 with 2400 baud to node 2\r\n' >&3
  # The bulletin is opened after the log: from then on the two lines take no time.
  for _ in $(seq 200); do
    [ -e "$bulletin" ] && break
    sleep 0.1
  done
  sleep 0.5
  kill -INT "$pid"
  # A run that does not end on Ctrl-C is killed after a minute, and fails the check below.
  (sleep 60 && kill -KILL "$pid" 2>/dev/null) >/dev/null 2>&1 &
  watchdog=$!
  status=0
  wait "$pid" || status=$?
  kill "$watchdog" 2>/dev/null || true
  exit "$status"
) || status=$?
last_bytes=$(tail -c 2 "$bulletin" 2>/dev/null | od -An -c | tr -d ' ')
if [ "$status" != 130 ] || ! grep -q ' @X0B  1   Ann ' "$bulletin" ||
  grep -q '@PAUSE@' "$bulletin" || [ "$last_bytes" != '\r\n' ] ||
  [ -e "$interrupted/WENDROP.ERR" ]; then
  echo "Ctrl-C ended the run with $status, not 130 with the rows written kept" >&2
  exit 1
fi
echo "Ended with 130, the listed call's row kept"

echo "== Windows build passed"
