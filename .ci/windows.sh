#!/usr/bin/env bash
# The Windows build: cross-compiled with Debian's mingw-w64 toolchain and run under Wine. Builds
# build-windows, runs its test suite (and the live console test under a pseudo-terminal, which
# Wine turns into a console), then runs the Windows wendrop.exe on a scratch copy of the example
# board and compares its bulletin and screen, byte for byte, with the Linux build's, both dated
# by the real clock. Last, Ctrl-C at many moments of a large run must each end it with 130, a
# whole-line beginning of the bulletin and a line on standard error that says so. Every step
# that runs Wine has a time limit, so a hang fails at once.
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

echo "== Ctrl-C again and again during a large run"
# A million listed calls make a bulletin of 84 MB. Wine hands SIGINT to the program as Ctrl-C,
# on a thread of its own while the run goes on. Sent at a different moment of the writing each
# round, it must end the run with 130 and leave a whole-line beginning of the full bulletin (or
# none, or all of it when the run ended first), and never an error log. The moments are spread
# over the time the full run took from the bulletin's appearance to its end, so that a slow
# machine, where Wine starts late, is tested as thoroughly as a fast one.
large="$scratch/large"
mkdir "$large"
cp -R examples/c "$large/"
printf 'OSTREL=C\\OSTREL\r\nTEXT=CALLERS.BBS\r\n' >"$large/setup.cfg"
awk 'BEGIN { for (i = 0; i < 1000000; i++)
  printf "Caller Number%d logged in on 12-22-26 09:%02d with 2400 baud to node %d\r\n", i, i % 60, i % 9 + 1 }' \
  >"$large/c/ostrel/mwork/callers.log"
bulletin="$large/c/ostrel/display/CALLERS.BBS"
now_ms() { echo $(($(date +%s%N) / 1000000)); }
start_run() {  # starts the program on the large board; sets pid and watchdog
  rm -f "$bulletin"
  (cd "$large" && exec "$wine" "$windows_wendrop" setup.cfg >/dev/null 2>"$scratch/stderr.txt") &
  pid=$!
  # A run that does not end is killed after a minute, and fails the checks below.
  (sleep 60 && kill -KILL "$pid") >/dev/null 2>&1 &
  watchdog=$!
  # The program creates the bulletin before it reads the log; wait for it, or for the end.
  local polls=0
  while [ ! -e "$bulletin" ] && kill -0 "$pid" 2>/dev/null && [ "$polls" -lt 6000 ]; do
    sleep 0.01
    polls=$((polls + 1))
  done
}
end_run() {  # waits for the run; sets status
  status=0
  wait "$pid" || status=$?
  kill "$watchdog" 2>/dev/null || true
}
start_run
appeared=$(now_ms)
end_run
writing_ms=$(($(now_ms) - appeared))
if [ "$status" != 0 ] || [ ! -s "$bulletin" ]; then
  echo "The uninterrupted large run ended with $status" >&2
  exit 1
fi
cp "$bulletin" "$scratch/full.bbs"
full_size=$(wc -c <"$scratch/full.bbs")
echo "The full run wrote $full_size bytes in ${writing_ms} ms"
cut_short=0
for tenth in 0 1 2 3 4 5 6 7 8 9; do
  delay_ms=$((writing_ms * tenth / 10))
  start_run
  sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
  kill -INT "$pid" 2>/dev/null || true
  end_run
  size=0
  last_bytes=
  if [ -e "$bulletin" ]; then
    size=$(wc -c <"$bulletin")
    last_bytes=$(tail -c 2 "$bulletin" | od -An -c | tr -d ' ')
  fi
  if [ -e "$large/WENDROP.ERR" ] || { [ "$status" != 130 ] && [ "$status" != 0 ]; } ||
    { [ "$status" = 0 ] && [ "$size" != "$full_size" ]; } ||
    { [ "$size" -gt 0 ] && ! cmp -s -n "$size" "$bulletin" "$scratch/full.bbs"; } ||
    { [ "$size" -gt 0 ] && [ "$last_bytes" != '\r\n' ]; }; then
    echo "Ctrl-C after ${delay_ms} ms: status $status, $size of $full_size bytes, not a whole-line beginning" >&2
    exit 1
  fi
  # A run that Ctrl-C stopped says so on standard error, naming the bulletin while it was open;
  # one that ended first says nothing.
  said=$(grep '^wendrop: ' "$scratch/stderr.txt" | tr -d '\r' || true)
  if { [ "$status" = 130 ] && ! [[ "$said" =~ ^'wendrop: stopped by Ctrl-C'(\; the bulletin .*CALLERS\.BBS holds the rows written so far)?$ ]]; } ||
    { [ "$status" = 0 ] && [ -n "$said" ]; }; then
    echo "Ctrl-C after ${delay_ms} ms: status $status, and on standard error: $said" >&2
    exit 1
  fi
  if [ "$status" = 130 ] && [ "$size" -gt 0 ] && [ "$size" -lt "$full_size" ]; then
    cut_short=$((cut_short + 1))
  fi
  echo "Ctrl-C after ${delay_ms} ms: status $status, $size of $full_size bytes"
done
if [ "$cut_short" -lt 3 ]; then
  echo "Only $cut_short of the runs were stopped partway; the test did not test" >&2
  exit 1
fi

echo "== Windows build passed"
