#!/usr/bin/env bash
# The Windows builds, 64-bit and 32-bit: cross-compiled with Debian's mingw-w64 toolchains and
# run under Wine, the 32-bit build in a 32-bit prefix, as on the 32-bit Windows that still runs
# DOS boards. For each build: its test suite (and the live console test under a
# pseudo-terminal, which Wine turns into a console); wendrop.exe on a scratch copy of the
# example board, its bulletin and screen compared, byte for byte, with the Linux build's, both
# dated by the real clock; Ctrl-C at many moments of a large run, each of which must end it with
# 130, a whole-line beginning of the bulletin and a line on standard error that says so; and
# the zip, made by the README's command, unpacked where the README says, checked for what it
# holds, and its example run as the README runs it. Last, the programs' imported functions must
# all be in Windows 7 (.ci/windows-imports.txt). Every step that runs Wine has a time limit, so
# a hang fails at once.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

# The posix-threads compilers: under the win32 variant GoogleTest does not build. Without
# recommends, wine and wine64 come alone, with no 32-bit Wine; wine32 is the i386
# architecture's, which install_missing adds. mandoc makes the zip's manual pages.
source .ci/install-missing.sh
install_missing cmake ninja-build googletest mandoc unzip g++-mingw-w64-x86-64-posix wine64 wine \
  g++-mingw-w64-i686-posix wine32:i386

# The Linux program the bulletins are compared with; .ci/run has built it by now.
linux_build=${WENDROP_LINUX_BUILD:-build}
if [ ! -x "$linux_build/wendrop" ]; then
  cmake -S . -B "$linux_build" -G Ninja >/dev/null
  cmake --build "$linux_build" --target wendrop
fi
linux_wendrop="$(cd "$linux_build" && pwd)/wendrop"
version=$(sed -n 's/^project(wendrop VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)

scratch=$(mktemp -d)
export WINEDEBUG=-all,err+module
unset DISPLAY
prefixes=()
finish() {
  local prefix
  for prefix in "${prefixes[@]}"; do
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  done
  rm -rf "$scratch"
}
trap finish EXIT

# The Linux run of the example board: drive C: is the scratch copy's c/.
linux_bulletin="$scratch/linux/c/ostrel/display/CALLERS.BBS"
run_linux_example() {
  rm -rf "$scratch/linux"
  mkdir "$scratch/linux"
  cp -R examples/c examples/wendrop.cfg "$scratch/linux/"
  (cd "$scratch/linux" &&
    WENDROP_DRIVE_C="$scratch/linux/c" timeout 60 "$linux_wendrop" wendrop.cfg >screen.txt)
}

check_suite() {
  echo "== $preset: the test suite under Wine"
  ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"

  echo "== $preset: the live console, under a pseudo-terminal"
  # What Wine's console sends the terminal is full of control sequences; without them, the
  # report must say that the one test ran and passed.
  local live_test=ConsoleTest.ConsoleShowsTheModelAndIsRestoredAtTheEnd
  timeout 120 script -qec "$wine $dir/wendrop_tests.exe --gtest_color=no --gtest_filter=$live_test" \
    /dev/null </dev/null >"$scratch/live.raw" || true
  LC_ALL=C sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' "$scratch/live.raw" | tr -d '\r' >"$scratch/live.txt"
  if ! grep -q '^\[  PASSED  \] 1 test\.$' "$scratch/live.txt"; then
    grep -v '^ *$' "$scratch/live.txt"
    echo "The live console test failed or did not run" >&2
    exit 1
  fi
}

check_example() {
  echo "== $preset: the example board, Windows against Linux"
  # Windows: C:\Ostrel is drive C: of the Wine prefix, where the copy finds the upper-cased
  # names of the setup file by itself. Both bulletins carry the day's date, so the pair is run
  # again when midnight falls between them.
  local windows_bulletin="$WINEPREFIX/drive_c/ostrel/display/CALLERS.BBS" day_before
  for _ in 1 2; do
    day_before=$(date +%m-%d-%Y)
    run_linux_example
    rm -rf "$scratch/windows" "$WINEPREFIX/drive_c/ostrel"
    mkdir "$scratch/windows"
    cp examples/wendrop.cfg "$scratch/windows/"
    cp -R examples/c/ostrel "$WINEPREFIX/drive_c/"
    (cd "$scratch/windows" && timeout 120 "$wine" "$windows_wendrop" wendrop.cfg >screen.txt)
    [ "$(date +%m-%d-%Y)" = "$day_before" ] && break
  done
  cmp "$linux_bulletin" "$windows_bulletin"
  cmp "$scratch/linux/screen.txt" "$scratch/windows/screen.txt"
  for run in linux windows; do
    if [ -e "$scratch/$run/WENDROP.ERR" ]; then
      echo "The $run run wrote an error log" >&2
      exit 1
    fi
  done
  echo "Same bulletin ($(wc -c <"$windows_bulletin") bytes, dated $day_before) and same screen"
}

# The large board of the Ctrl-C test, and a run of the Windows program on it.
large="$scratch/large"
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

check_ctrl_c() {
  echo "== $preset: Ctrl-C again and again during a large run"
  # A million listed calls make a bulletin of 84 MB. Wine hands SIGINT to the program as Ctrl-C,
  # on a thread of its own while the run goes on. Sent at a different moment of the writing each
  # round, it must end the run with 130 and leave a whole-line beginning of the full bulletin (or
  # none, or all of it when the run ended first), and never an error log. The moments are spread
  # over the time the full run took from the bulletin's appearance to its end, so that a slow
  # machine, where Wine starts late, is tested as thoroughly as a fast one.
  rm -rf "$large"
  mkdir "$large"
  cp -R examples/c "$large/"
  printf 'OSTREL=C\\OSTREL\r\nTEXT=CALLERS.BBS\r\n' >"$large/setup.cfg"
  awk 'BEGIN { for (i = 0; i < 1000000; i++)
    printf "Caller Number%d logged in on 12-22-26 09:%02d with 2400 baud to node %d\r\n", i, i % 60, i % 9 + 1 }' \
    >"$large/c/ostrel/mwork/callers.log"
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
}

# The commands of the README's block marked "<!-- wine-runnable -->", joined to run as one
# command line of cmd.
readme_windows_commands() {
  awk '/^ *<!-- wine-runnable -->$/ { marked = 1; next }
    marked && /^ *```bat$/ { inside = 1; next }
    inside && /^ *```$/ { exit }
    inside { sub(/^ */, ""); printf "%s%s", (n++ ? " && " : ""), $0 }' README.md
}

check_zip() {  # check_zip KIND: the zip of the build, win64 or win32
  echo "== $preset: the zip, unpacked, and its example run as the README says"
  local zip="$dir/wendrop-$version-$1.zip" folder="wendrop-$version-$1" unpacked="$scratch/unpacked"
  rm -f "$zip"
  if ! cmake --workflow --preset "$preset" >"$scratch/workflow.log" 2>&1; then
    cat "$scratch/workflow.log"
    echo "cmake --workflow --preset $preset did not make the zip" >&2
    exit 1
  fi
  rm -rf "$unpacked"
  unzip -q "$zip" -d "$unpacked"
  local expected
  expected=$(printf "$folder/%s\n" LICENSE.txt README.txt examples/c/ostrel/display/.keep \
    examples/c/ostrel/mwork/callers.log examples/run-example.cmd examples/scheduled/afterjob.bat \
    examples/wendrop.cfg wendrop-view.exe wendrop-view.html wendrop.exe wendrop.html)
  if [ "$(cd "$unpacked" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)" != "$expected" ]; then
    (cd "$unpacked" && find . -type f)
    echo "The zip does not hold what it should" >&2
    exit 1
  fi
  # The board's DOS files as they are, CR LF and all; the texts with CR LF for Notepad.
  local file
  for file in c/ostrel/mwork/callers.log run-example.cmd scheduled/afterjob.bat wendrop.cfg; do
    cmp "examples/$file" "$unpacked/$folder/examples/$file"
  done
  grep -q $'\r$' "$unpacked/$folder/examples/run-example.cmd"
  cmp <(sed 's/$/\r/' README.md) "$unpacked/$folder/README.txt"
  cmp <(sed 's/$/\r/' LICENSE) "$unpacked/$folder/LICENSE.txt"
  grep -q '<title>WENDROP(1)</title>' "$unpacked/$folder/wendrop.html"
  grep -q '<title>WENDROP-VIEW(1)</title>' "$unpacked/$folder/wendrop-view.html"

  # Unpacked into C:\ and the folder named WENDROP, as the README has it; then the README's
  # commands, in a fresh scratch copy that run-example.cmd makes in %TEMP%.
  rm -rf "$WINEPREFIX/drive_c/WENDROP"
  mv "$unpacked/$folder" "$WINEPREFIX/drive_c/WENDROP"
  local commands temp copy day_before
  commands=$(readme_windows_commands)
  [ -n "$commands" ] || { echo "README.md has no wine-runnable block" >&2; exit 1; }
  temp=$("$wine" cmd /c echo %TEMP% | tr -d '\r')
  copy="$("$wine" winepath -u "$temp" | tr -d '\r')/WENDROP-EXAMPLE"
  for _ in 1 2; do
    day_before=$(date +%m-%d-%Y)
    run_linux_example
    (cd "$scratch" && timeout 120 "$wine" cmd /c "$commands" </dev/null >"$scratch/example.txt")
    [ "$(date +%m-%d-%Y)" = "$day_before" ] && break
  done
  grep -q 'as a caller sees it:' "$scratch/example.txt"
  # The copy keeps the zip's lower-case names.
  cmp "$linux_bulletin" "$copy/C/ostrel/display/CALLERS.BBS"
  if [ -e "$copy/WENDROP.ERR" ]; then
    echo "run-example.cmd wrote an error log" >&2
    exit 1
  fi
  echo "$zip holds what it should; its example wrote the Linux bulletin"
}

# The imported functions of a program, one "DLL function" a line.
imports() {  # imports OBJDUMP PROGRAM
  "$1" -p "$2" | awk '/^\tDLL Name:/ { dll = $3; next }
    dll && /^\t[0-9a-f]+\t +[0-9]+  / { print dll, $3 }'
}

check_imports() {  # check_imports OBJDUMP
  echo "== $preset: imported functions, each in Windows 7"
  local program unknown
  for program in wendrop.exe wendrop-view.exe; do
    unknown=$(LC_ALL=C comm -23 <(imports "$1" "$dir/$program" | LC_ALL=C sort -u) \
      <(sed -e '/^#/d' -e 's/ *#.*//' .ci/windows-imports.txt | LC_ALL=C sort -u))
    if [ -n "$unknown" ]; then
      echo "$dir/$program imports functions not known to be in Windows 7:" >&2
      echo "$unknown" >&2
      echo "Check each against Windows 7, then add it to .ci/windows-imports.txt" >&2
      exit 1
    fi
    echo "$program: $(imports "$1" "$dir/$program" | wc -l) functions, all in Windows 7"
  done
}

check_build() {  # check_build PRESET WINEARCH KIND OBJDUMP: all of the above for one build
  preset=$1
  dir=build-$1
  echo "== $preset: the build"
  cmake --preset "$preset" -DWENDROP_WERROR=ON >/dev/null
  cmake --build "$dir"
  wine=$(grep '^WENDROP_WINE:' "$dir/CMakeCache.txt" | cut -d= -f2)
  windows_wendrop="$repo/$dir/wendrop.exe"
  export WINEPREFIX="$scratch/prefix-$preset" WINEARCH=$2
  prefixes+=("$WINEPREFIX")
  # A fresh prefix; making it says a few things of its own, which are no test's business.
  timeout 300 "$wine" wineboot -i >"$scratch/wineboot.log" 2>&1
  check_imports "$4"
  check_suite
  check_example
  check_ctrl_c
  check_zip "$3"
  WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null || true
}

check_build windows win64 win64 x86_64-w64-mingw32-objdump
check_build windows32 win32 win32 i686-w64-mingw32-objdump

echo "== Windows builds passed"
