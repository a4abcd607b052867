#!/usr/bin/env bash
# Times the whole program on generated callers logs of growing size, next to two I/O floors of
# the same run, which no program that reads the one and writes the other can beat:
#   - the true floor, what the file system takes at its best: reading the log once, then writing
#     the bulletin's bytes in 1 MiB blocks, `cat LOG >/dev/null; dd if=/dev/zero of=OUT bs=1M
#     count=N`, N the bulletin's size in MiB rounded up;
#   - the pipe floor, `{ head -c BULLETIN_SIZE >OUT; cat >/dev/null; } <LOG`, which writes in
#     small blocks and is kept for comparison with earlier tables.
# Then a board's everyday run: wendrop on a copy of the example board, next to `true`, and the
# system calls it makes with an absolute setup file's name.
#
# Usage: bench/run-benchmarks.sh [--keep] [--runs N] [LINES...]
#   LINES    sizes of the callers logs (default 100000 1000000 10000000)
#   --runs   runs per size and program, of which the median counts (default 5)
#   --keep   keep the trees of more than a million lines, which are removed at the end
#
# Builds a Release tree in build-bench when there is none, generates each log there under
# bench-logs/, and prints one row per size: the log's lines and size, the median wall time of
# the pipe floor and of the true floor, of wendrop on every processor it may use, on two of them
# and on one (taskset), each with its ratio to the true floor, and wendrop's peak resident memory
# (the largest of all its runs). The run on one processor reads the log line by line. The
# programs run in turn, round after round, so that a machine busy with other work slows them
# alike. Every run must end with status 0 and leave a finished bulletin, and the first round's
# bulletins on two processors and on one must be the same bytes as on all. A second table shows
# wendrop-view on each size's bulletin in its three forms, output to /dev/null: the bulletin's
# size, the median wall time and the peak resident memory, which stays flat whatever the size.
# The last lines time the example board's run against `true`, 20 runs of each in every round,
# and count its system calls with strace, when strace is there.
set -euo pipefail
export LC_ALL=C

cd "$(dirname "$0")/.."
source_dir=$PWD
build_dir=$source_dir/build-bench
scratch=$build_dir/bench-logs
runs=5
keep=no
sizes=()
while [ $# -gt 0 ]; do
  case $1 in
    --keep) keep=yes ;;
    --runs)
      runs=$2
      shift
      ;;
    -h | --help)
      sed -n '2,29p' "$0"
      exit 0
      ;;
    *[!0-9]* | "")
      echo "usage: $0 [--keep] [--runs N] [LINES...]" >&2
      exit 2
      ;;
    *) sizes+=("$1") ;;
  esac
  shift
done
[ "$runs" -ge 1 ] 2>/dev/null || {
  echo "--runs needs a count of 1 or more" >&2
  exit 2
}
[ ${#sizes[@]} -gt 0 ] || sizes=(100000 1000000 10000000)

# Peak memory comes from GNU time; without it, from the Python runtime's getrusage.
time_tool=/usr/bin/time
if [ ! -x "$time_tool" ] && [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
  echo "== Installing time" >&2
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends time </dev/null >&2 ||
    true
fi
# The system calls of a board's run come from strace.
if ! command -v strace >/dev/null && [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
  echo "== Installing strace" >&2
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends strace \
    </dev/null >&2 || true
fi

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  echo "== Configuring the Release tree $build_dir" >&2
  cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF >/dev/null
fi
echo "== Building wendrop, wendrop-view and wendrop-generate-log" >&2
cmake --build "$build_dir" --target wendrop wendrop-view wendrop-generate-log >/dev/null
wendrop=$build_dir/wendrop
viewer=$build_dir/wendrop-view
generator=$build_dir/wendrop-generate-log

# Runs a command once with standard output to a file: sets `seconds` to its wall time and
# `peak` to its peak resident memory in KiB, and stops the script when the status is not 0.
run_once() {
  local out=$1
  shift
  local status=0 start end
  start=$EPOCHREALTIME
  if [ -x "$time_tool" ]; then
    "$time_tool" -f %M -o "$out.rss" "$@" >"$out" 2>"$out.err" || status=$?
  elif command -v python3 >/dev/null; then
    python3 -c 'import resource, subprocess, sys
status = subprocess.call(sys.argv[2:], stdout=open(sys.argv[1], "wb"))
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, file=open(sys.argv[1] + ".rss", "w"))
sys.exit(status)' "$out" "$@" 2>"$out.err" || status=$?
  else
    "$@" >"$out" 2>"$out.err" || status=$?
    echo n/a >"$out.rss"
  fi
  end=$EPOCHREALTIME
  if [ "$status" -ne 0 ]; then
    echo "FAILED: '$*' ended with status $status" >&2
    cat "$out.err" >&2
    [ ! -f WENDROP.ERR ] || cat WENDROP.ERR >&2
    exit 1
  fi
  seconds=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", e - s }')
  peak=$(tail -n 1 "$out.rss")
}

largest() {
  printf '%s\n' "$@" | sort -g | tail -n 1
}

median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# The bulletin of a finished run ends with its last line, "@PAUSE@".
check_bulletin() {
  local bulletin=$1/c/ostrel/display/CALLERS.BBS
  if [ "$(tail -c 9 "$bulletin" 2>/dev/null | tr '\r\n' 'RN')" != "@PAUSE@RN" ]; then
    echo "FAILED: $bulletin is missing or unfinished" >&2
    exit 1
  fi
}

ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'
}

# The processors this shell may use, from a list such as "0-3,8,10-11": the first one and the
# first two, for the runs on one and on two of them.
allowed=$(taskset -pc $$ | sed 's/.*: //')
processors=$(echo "$allowed" | awk -F, '{ for (i = 1; i <= NF; i++) { n = split($i, r, "-");
  for (c = r[1]; c <= (n > 1 ? r[2] : r[1]); c++) printf "%s%d", (out++ ? " " : ""), c } }')
read -r -a processor_list <<<"$processors"
if [ "${#processor_list[@]}" -lt 2 ]; then
  echo "FAILED: the benchmark needs two processors, it may use only $allowed" >&2
  exit 1
fi
one_processor=${processor_list[0]}
two_processors=${processor_list[0]},${processor_list[1]}

# Runs wendrop in the tree, with a fresh bulletin, and checks that it finished it.
run_wendrop() {
  local tree=$1
  shift
  cd "$tree"
  rm -f WENDROP.ERR c/ostrel/display/CALLERS.BBS
  WENDROP_DRIVE_C=$tree/c run_once "$tree/wendrop.out" "$@" "$wendrop" wendrop.cfg
  cd "$source_dir"
  check_bulletin "$tree"
}

echo "== $runs runs per size, programs in turn; wall seconds are medians" >&2
echo "== two processors: $two_processors; one: $one_processor (of $allowed)" >&2
view_rows=()
printf '%12s %9s %8s %8s %10s %6s %10s %6s %10s %6s %13s\n' lines "log MiB" "pipe s" \
  "floor s" "wendrop s" ratio "2 cpus s" ratio "1 cpu s" ratio "peak RSS KiB"
for lines in "${sizes[@]}"; do
  tree=$scratch/$lines
  rm -rf "$tree"
  "$generator" "$lines" "$tree"
  log=$tree/c/ostrel/mwork/callers.log
  bulletin=$tree/c/ostrel/display/CALLERS.BBS
  bytes=$(stat -c %s "$log")
  # A first run tells the bulletin's size, which the floor writes.
  run_wendrop "$tree"
  bulletin_bytes=$(stat -c %s "$bulletin")
  cp "$bulletin" "$tree/all.bbs"
  bulletin_blocks=$(((bulletin_bytes + 1048575) / 1048576))
  pipe_times=()
  floor_times=()
  wendrop_times=()
  two_times=()
  one_times=()
  peaks=()
  for ((run = 1; run <= runs; run++)); do
    rm -f "$tree/floor.bin"
    # shellcheck disable=SC2016
    run_once "$tree/floor.out" sh -c '{ head -c "$0" >"$1"; cat >/dev/null; } <"$2"' \
      "$bulletin_bytes" "$tree/floor.bin" "$log"
    pipe_times+=("$seconds")
    rm -f "$tree/floor.bin"
    # shellcheck disable=SC2016
    run_once "$tree/floor.out" sh -c 'cat "$0" >/dev/null; dd if=/dev/zero of="$1" bs=1M \
      count="$2" status=none' "$log" "$tree/floor.bin" "$bulletin_blocks"
    floor_times+=("$seconds")
    run_wendrop "$tree"
    wendrop_times+=("$seconds")
    peaks+=("$peak")
    run_wendrop "$tree" taskset -c "$two_processors"
    two_times+=("$seconds")
    peaks+=("$peak")
    if [ "$run" = 1 ]; then
      cmp "$bulletin" "$tree/all.bbs"
    fi
    run_wendrop "$tree" taskset -c "$one_processor"
    one_times+=("$seconds")
    peaks+=("$peak")
    if [ "$run" = 1 ]; then
      cmp "$bulletin" "$tree/all.bbs"
    fi
  done
  rm -f "$tree/floor.bin" "$tree/all.bbs"
  floor_median=$(median "${floor_times[@]}")
  wendrop_median=$(median "${wendrop_times[@]}")
  two_median=$(median "${two_times[@]}")
  one_median=$(median "${one_times[@]}")
  printf '%12d %9.1f %8.3f %8.3f %10.3f %6s %10.3f %6s %10.3f %6s %13s\n' "$lines" \
    "$(awk -v b="$bytes" 'BEGIN { print b / 1048576 }')" "$(median "${pipe_times[@]}")" \
    "$floor_median" "$wendrop_median" "$(ratio "$wendrop_median" "$floor_median")" \
    "$two_median" "$(ratio "$two_median" "$floor_median")" "$one_median" \
    "$(ratio "$one_median" "$floor_median")" "$(largest "${peaks[@]}")"
  bulletin_mib=$(awk -v b="$bulletin_bytes" 'BEGIN { printf "%.2f", b / 1048576 }')
  for form in --plain --colour=always --html; do
    view_times=()
    view_peaks=()
    for ((run = 1; run <= runs; run++)); do
      # The inner shell expands its own arguments; exec, so that the memory is the viewer's.
      # shellcheck disable=SC2016
      run_once "$tree/view.out" sh -c 'exec "$0" "$@" >/dev/null' "$viewer" "$form" "$bulletin"
      view_times+=("$seconds")
      view_peaks+=("$peak")
    done
    view_rows+=("$(printf '%12d %13s %16s %11.3f %14s' "$lines" "$bulletin_mib" "$form" \
      "$(median "${view_times[@]}")" "$(largest "${view_peaks[@]}")")")
  done
  if [ "$keep" = no ] && [ "$lines" -gt 1000000 ]; then
    rm -rf "$tree"
  fi
done
echo
printf '%12s %13s %16s %11s %14s\n' lines "bulletin MiB" "wendrop-view" "seconds" "peak RSS KiB"
printf '%s\n' "${view_rows[@]}"

# A board's everyday run: the example board, a log of a few calls, against `true`, which costs
# only the start and end of a process. Each run is timed alone, without the memory's measure,
# in turn with the other, 20 of each in every round.
board=$scratch/example
rm -rf "$board"
mkdir -p "$board"
cp -R "$source_dir/examples/c" "$source_dir/examples/wendrop.cfg" "$board"
# Sets `milliseconds` to the wall time of the command, run in the board's directory.
time_in_board() {
  local start end
  start=$EPOCHREALTIME
  WENDROP_DRIVE_C=$board/c "$@" >/dev/null 2>&1 || {
    echo "FAILED: '$*' in the example board" >&2
    exit 1
  }
  end=$EPOCHREALTIME
  milliseconds=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", (e - s) * 1000 }')
}
board_times=()
true_times=()
true_program=$(type -P true)  # the program, not the shell's builtin
cd "$board"
for ((run = 1; run <= runs * 20; run++)); do
  time_in_board "$wendrop" wendrop.cfg
  board_times+=("$milliseconds")
  time_in_board "$true_program"
  true_times+=("$milliseconds")
done
cd "$source_dir"
check_bulletin "$board"
board_median=$(median "${board_times[@]}")
true_median=$(median "${true_times[@]}")
echo
printf '%-40s %10s %10s %6s\n' "the example board" "wendrop ms" "true ms" ratio
printf '%-40s %10.2f %10.2f %6s\n' "a run in the board's directory" "$board_median" \
  "$true_median" "$(ratio "$board_median" "$true_median")"
if command -v strace >/dev/null; then
  for name in wendrop.cfg "$board/wendrop.cfg"; do
    (cd "$board" && WENDROP_DRIVE_C=$board/c strace -c -f -o "$board/strace.txt" "$wendrop" \
      "$name" >/dev/null)
    kind=absolute
    [ "$name" != wendrop.cfg ] || kind=relative
    # The total's row: % time, seconds, usecs/call, calls, [errors,] "total".
    printf '%-40s %10s\n' "system calls, setup file's name $kind" \
      "$(awk '$NF == "total" { print $4 }' "$board/strace.txt")"
  done
else
  echo "system calls: not counted, strace is not there"
fi
rm -rf "$board"
