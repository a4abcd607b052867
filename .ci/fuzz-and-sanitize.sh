#!/usr/bin/env bash
# The slow checks: the whole test suite built with the address and undefined-behaviour
# sanitizers; the tests of every way a run ends while it writes its files, 100 rounds under
# those sanitizers and 100 under the thread sanitizer; then every fuzz target for a short while.
# Fails on any sanitizer report, in the tests or in the programs they run, and on any input a
# fuzzer finds that breaks a property.
#
# WENDROP_FUZZ_SECONDS sets the time per fuzz target (default 30), WENDROP_HANDOVER_ROUNDS the
# rounds of the hand-over tests (default 100). Work goes into build-ci-sanitize, build-ci-tsan
# and build-ci-fuzz; the repository's seed corpus is only read.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
fuzz_seconds=${WENDROP_FUZZ_SECONDS:-30}
handover_rounds=${WENDROP_HANDOVER_ROUNDS:-100}

source .ci/install-missing.sh
install_missing cmake ninja-build g++ clang libgtest-dev libbenchmark-dev
# The fuzzer runtime comes with the compiler runtime of clang's own version.
clang_major=$(clang++ -dumpversion | cut -d. -f1)
install_missing "libclang-rt-$clang_major-dev"

# --- (a) The test suite under the sanitizers -------------------------------------------------
# clang links the sanitizer runtime into each program, so the programs that the end-to-end
# tests start are checked as well as the test binary.
sanitize_dir=$root/build-ci-sanitize
reports=$sanitize_dir/sanitizer-reports
echo "== Sanitizers: Debug build of the tests with address,undefined (clang++)"
cmake --preset asan -B "$sanitize_dir" -DWENDROP_WERROR=ON >/dev/null
cmake --build "$sanitize_dir" >/dev/null
rm -rf "$reports"
mkdir -p "$reports"
echo "== Sanitizers: ctest, reports of every process to $reports"
# Reports go to files as well as failing the process, so a report from a program that a test
# runs counts even when the test looks only at its output.
status=0
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:log_path=$reports/asan \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan \
  ctest --test-dir "$sanitize_dir" --output-on-failure -j "$(nproc)" >"$reports/ctest.log" 2>&1 ||
  status=$?
tail -n 3 "$reports/ctest.log"
if compgen -G "$reports/*san.*" >/dev/null; then
  echo "== Sanitizers: FAILED, reports:"
  cat "$reports"/*san.*
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "== Sanitizers: FAILED, ctest ended with status $status:"
  grep -E '^\s*[0-9]+ - |Failed|FAILED' "$reports/ctest.log" | head -n 40
  exit 1
fi
echo "== Sanitizers: no report"

# --- (b) The hand-over tests, again and again -----------------------------------------------
# Every way a run ends while its files are written: a fault in the middle of the pass, a full
# disk, a signal, each also on a log read in parts by several threads, and the parts' own reading
# and hand-over. Their threads meet at different moments in each round, so they run many rounds,
# five test processes at once.
handover_tests='InterruptsTest.*:ProgramTest.FaultDuringThePassKeepsTheCountAndTheRowsWritten'
handover_tests+=:ProgramTest.FullDiskKeepsWhatFitAndLogsFault61
handover_tests+=':TextFileTest.ClosingReportsAHandOverTheDiskRefused:LargeLogProgramTest.*'
handover_tests+=:ParallelPassTest.LineFeedArrivingAfterItsCarriageReturnIsDropped
handover_tests+=:ParallelPassTest.EveryRingSizeGivesEveryLineInOrder
handover_tests+=:ParallelPassTest.StoppingEndsTheReadingAtOnce
# The hand-over tests whose runs end by a stop from outside, which ends a run at once with the
# pass's threads unjoined by design: only these run with the thread sanitizer's thread-leak
# reports off, so that a thread left unjoined on any other path is a report.
stop_tests=LargeLogProgramTest.AStopMidwayLeavesTheRowsOfTheLinesCounted
# loop_handover_tests BUILD_DIR NAME [FILTER]: the rounds of the hand-over tests (or those of
# FILTER) in five processes, logs and reports in BUILD_DIR/handover; fails on a failed round or
# any report in the reports directory.
loop_handover_tests() {
  local dir=$1 name=$2 filter=${3:-$handover_tests} shards=5 shard
  local work=$dir/handover pids=() failed=0
  local logs=$work/${name//[^A-Za-z]/-}  # one set of logs for each call
  local rounds=$(((handover_rounds + shards - 1) / shards))
  echo "== $name: the hand-over tests, $((rounds * shards)) rounds in $shards processes"
  for ((shard = 0; shard < shards; shard++)); do
    "$dir/wendrop_tests" --gtest_filter="$filter" --gtest_repeat="$rounds" \
      >"$logs-round-$shard.log" 2>&1 &
    pids+=($!)
  done
  for ((shard = 0; shard < shards; shard++)); do
    if ! wait "${pids[$shard]}"; then
      failed=1
      echo "== $name: FAILED in process $shard, the end of its log:"
      tail -n 40 "$logs-round-$shard.log"
    fi
  done
  if compgen -G "$work/reports/*san.*" >/dev/null; then
    echo "== $name: FAILED, reports:"
    cat "$work"/reports/*san.*
    exit 1
  fi
  [ "$failed" = 0 ] || exit 1
  echo "== $name: every round passed, no report"
}

rm -rf "$sanitize_dir/handover"
mkdir -p "$sanitize_dir/handover/reports"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:log_path=$sanitize_dir/handover/reports/asan \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:log_path=$sanitize_dir/handover/reports/ubsan \
  loop_handover_tests "$sanitize_dir" "Address and undefined-behaviour sanitizers"

# The thread sanitizer's build: the tests of the pass in parts once, then the hand-over tests in
# their rounds, thread leaks reported but in the tests of $stop_tests.
tsan_dir=$root/build-ci-tsan
echo "== Thread sanitizer: optimised build of the tests (clang++)"
cmake --preset tsan -B "$tsan_dir" -DWENDROP_WERROR=ON >/dev/null
cmake --build "$tsan_dir" >/dev/null
rm -rf "$tsan_dir/handover"
mkdir -p "$tsan_dir/handover/reports"
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:log_path=$tsan_dir/handover/reports/tsan
echo "== Thread sanitizer: the pass in parts"
if ! "$tsan_dir/wendrop_tests" --gtest_filter='ParallelPassTest.*:TextFilePartsTest.*' \
  >"$tsan_dir/handover/parts.log" 2>&1; then
  tail -n 40 "$tsan_dir/handover/parts.log"
  cat "$tsan_dir"/handover/reports/tsan.* 2>/dev/null || true
  exit 1
fi
loop_handover_tests "$tsan_dir" "Thread sanitizer" "$handover_tests-$stop_tests"
TSAN_OPTIONS=$TSAN_OPTIONS:report_thread_leaks=0 \
  loop_handover_tests "$tsan_dir" "Thread sanitizer, runs that end by a stop" "$stop_tests"
unset TSAN_OPTIONS

# --- (c) The fuzz targets --------------------------------------------------------------------
fuzz_dir=$root/build-ci-fuzz
runs=$fuzz_dir/fuzz-runs
targets=(parse_callers_line number_reader setup_file line_reader)
echo "== Fuzzers: clang build of the fuzz targets and the micro-benchmarks"
cmake -S . -B "$fuzz_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DBUILD_TESTING=OFF \
  -DWENDROP_FUZZ=ON -DWENDROP_BENCHMARKS=ON -DWENDROP_WERROR=ON >/dev/null
cmake --build "$fuzz_dir" >/dev/null
echo "== Micro-benchmarks: one short pass"
timeout 300 "$fuzz_dir/wendrop_micro_benchmarks" --benchmark_min_time=0.01 >"$fuzz_dir/micro.log" 2>&1 || {
  cat "$fuzz_dir/micro.log"
  exit 1
}

rm -rf "$runs"
pids=()
for target in "${targets[@]}"; do
  work=$runs/$target
  mkdir -p "$work/corpus"
  cp fuzz/corpus/"$target"/* "$work/corpus/"
  # The line reader's inputs must reach past its read block and past the longest line.
  max_len=4096
  [ "$target" != line_reader ] || max_len=140000
  echo "== Fuzzing $target for ${fuzz_seconds}s"
  (
    cd "$work"
    # The fuzzer stops itself after its time; the outer limit is for a fuzzer that hangs.
    TMPDIR=$work ASAN_OPTIONS=detect_leaks=1 timeout --kill-after=10 $((fuzz_seconds + 120)) \
      "$fuzz_dir/${target}_fuzzer" -max_total_time="$fuzz_seconds" -timeout=10 \
      -rss_limit_mb=2048 -max_len="$max_len" -artifact_prefix="$work/" corpus >fuzz.log 2>&1
  ) &
  pids+=($!)
done
failed=()
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  work=$runs/$target
  if ! wait "${pids[$i]}" || compgen -G "$work/crash-*" >/dev/null ||
    compgen -G "$work/leak-*" >/dev/null || compgen -G "$work/timeout-*" >/dev/null ||
    compgen -G "$work/oom-*" >/dev/null; then
    failed+=("$target")
    echo "== Fuzzing $target: FAILED, the end of $work/fuzz.log:"
    tail -n 60 "$work/fuzz.log"
    ls "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* 2>/dev/null || true
  else
    echo "== Fuzzing $target: $(grep -Eo '^#[0-9]+' "$work/fuzz.log" | tail -n 1 | tr -d '#') inputs, nothing found"
  fi
done
if [ "${#failed[@]}" -gt 0 ]; then
  echo "== Fuzzers: FAILED: ${failed[*]}"
  exit 1
fi
echo "== Fuzzing and sanitizers passed"
