#!/usr/bin/env bash
# Times the whole program on generated callers logs of growing size, next to `wc -l` on the
# same file as the floor of merely reading it.
#
# Usage: bench/run-benchmarks.sh [--keep] [--runs N] [LINES...]
#   LINES    sizes of the callers logs (default 100000 1000000 10000000)
#   --runs   runs per size and program, of which the median counts (default 5)
#   --keep   keep the trees of more than a million lines, which are removed at the end
#
# Builds a Release tree in build-bench when there is none, generates each log there under
# bench-logs/, and prints one row per size: the log's lines and size, the median wall time of
# wendrop and of `wc -l`, their ratio and wendrop's peak resident memory (the largest of its
# runs). Every run must end with status 0 and leave a finished bulletin. A second table shows
# wendrop-view on each size's bulletin in its three forms, output to /dev/null: the bulletin's
# size, the median wall time and the peak resident memory, which stays flat whatever the size.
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
      sed -n '2,15p' "$0"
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

echo "== $runs runs per size; wall seconds are medians" >&2
view_rows=()
printf '%12s %10s %11s %10s %8s %14s\n' lines "log MiB" "wendrop s" "wc -l s" ratio "peak RSS KiB"
for lines in "${sizes[@]}"; do
  tree=$scratch/$lines
  rm -rf "$tree"
  "$generator" "$lines" "$tree"
  log=$tree/c/ostrel/mwork/callers.log
  bytes=$(stat -c %s "$log")
  wendrop_times=()
  wc_times=()
  peaks=()
  for ((run = 1; run <= runs; run++)); do
    cd "$tree"
    rm -f WENDROP.ERR c/ostrel/display/CALLERS.BBS
    WENDROP_DRIVE_C=$tree/c run_once "$tree/wendrop.out" "$wendrop" wendrop.cfg
    cd "$source_dir"
    check_bulletin "$tree"
    wendrop_times+=("$seconds")
    peaks+=("$peak")
    run_once "$tree/wc.out" wc -l "$log"
    wc_times+=("$seconds")
  done
  wendrop_median=$(median "${wendrop_times[@]}")
  wc_median=$(median "${wc_times[@]}")
  peak_largest=$(largest "${peaks[@]}")
  printf '%12d %10.2f %11.3f %10.3f %8.1f %14s\n' "$lines" \
    "$(awk -v b="$bytes" 'BEGIN { print b / 1048576 }')" "$wendrop_median" "$wc_median" \
    "$(awk -v a="$wendrop_median" -v b="$wc_median" 'BEGIN { print (b > 0 ? a / b : 0) }')" \
    "$peak_largest"
  bulletin=$tree/c/ostrel/display/CALLERS.BBS
  bulletin_mib=$(awk -v b="$(stat -c %s "$bulletin")" 'BEGIN { printf "%.2f", b / 1048576 }')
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
