#!/usr/bin/env bash
# The bulletin's web page in a real browser. Runs wendrop on a scratch copy of the example board,
# writes the bulletin as a page with `wendrop-view --html`, and has Debian's headless Chromium
# draw it: the screenshot's pixels must show the frame, the title and the two row colours in the
# cells the page's fixed grid puts them in, and the DOM Chromium built must hold every caller's
# name as text. Then the same with callers and a bulletin whose names are markup and scripts:
# the DOM must hold them as text and no script may run, with the page's script policy and
# without it. Every step has a time limit, so the test cannot hang.
#
# Usage: browser-test.sh [BUILD_DIR]   (default build; built here when it holds no programs)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

source .ci/install-missing.sh
install_missing cmake ninja-build g++ chromium fonts-dejavu-core python3

build=${1:-build}
if [ -f "$build/CMakeCache.txt" ] || [ ! -x "$build/wendrop" ] || [ ! -x "$build/wendrop-view" ]; then
  echo "== Building wendrop and wendrop-view in $build"
  [ -f "$build/CMakeCache.txt" ] || timeout 600 cmake -S . -B "$build" -G Ninja >/dev/null
  timeout 1200 cmake --build "$build" --target wendrop wendrop-view
fi
wendrop="$(cd "$build" && pwd)/wendrop"
viewer="$(cd "$build" && pwd)/wendrop-view"
checker="$repo/.ci/browser-check.py"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL  $1"
  failures=$((failures + 1))
}

# chromium OUTPUT_OPTION PAGE: one headless run in a new empty profile, with this scratch
# directory as its home; its own chatter goes to chromium.log, shown when the run fails.
chromium_run() {
  local profile
  profile=$(mktemp -d "$scratch/profile.XXXXXX")
  local flags=(--headless --disable-gpu --disable-quic --no-first-run
    --disable-background-networking --disable-component-update --disable-sync
    --user-data-dir="$profile" --hide-scrollbars --force-device-scale-factor=1
    --force-color-profile=srgb "--window-size=900,600")
  # Chromium's sandbox refuses to start as root; everyone else keeps it.
  if [ "$(id -u)" -eq 0 ]; then
    flags+=(--no-sandbox)
  fi
  if ! HOME="$scratch/home" timeout --kill-after=10 60 chromium "${flags[@]}" "$1" \
    "file://$2" </dev/null 2>>"$scratch/chromium.log"; then
    cat "$scratch/chromium.log" >&2
    echo "chromium $1 $2 failed or took longer than 60 s" >&2
    return 1
  fi
}

# board DIR: a scratch copy of the example board in DIR, its bulletin written by wendrop.
board() {
  mkdir -p "$1"
  cp -R examples/c examples/wendrop.cfg "$1/"
}
run_wendrop() {
  (cd "$1" && WENDROP_DRIVE_C="$1/c" timeout 60 "$wendrop" wendrop.cfg >screen.txt 2>&1) || {
    cat "$1/screen.txt"
    echo "wendrop failed on the board in $1" >&2
    return 1
  }
}

# The callers a bulletin must list: every log-on line's name, less the one the setup file
# excludes. Read from the log itself, not from the bulletin.
callers_of() {
  local excluded
  excluded=$(tr -d '\r' <"$1/wendrop.cfg" | sed -n 's/^[Ee][Xx][Cc][Ll][Uu][Dd][Ee]=//p')
  tr -d '\r' <"$1/c/ostrel/mwork/callers.log" | sed -n 's/^\([^*].*\) logged in on .*/\1/p' |
    grep -vixF -- "${excluded:-}" || true
}

echo "== The example board's page"
example="$scratch/example"
board "$example"
run_wendrop "$example"
bulletin="$example/c/ostrel/display/CALLERS.BBS"
timeout 60 "$viewer" --html "$bulletin" >"$scratch/callers.html"
timeout 60 "$viewer" --plain "$bulletin" >"$scratch/callers.txt"
chromium_run --screenshot="$scratch/callers.png" "$scratch/callers.html" >/dev/null
timeout 120 python3 "$checker" pixels "$scratch/callers.html" "$scratch/callers.png" \
  "$scratch/callers.txt" || fail "the screenshot's cells"
chromium_run --dump-dom "$scratch/callers.html" >"$scratch/callers.dom"
mapfile -t callers < <(callers_of "$example")
echo "The callers in the log: ${callers[*]}"
[ "${#callers[@]}" -ge 6 ] || fail "the example's log names at least 6 callers"
timeout 60 python3 "$checker" dom "$scratch/callers.dom" CALLERS.BBS "${callers[@]}" ||
  fail "the example page's DOM"

echo "== Callers and a bulletin whose text is markup"
hostile="$scratch/hostile"
board "$hostile"
printf '%s\r\n' \
  '**** 12-22-26 12:00  Node 1: incoming call, CONNECT 2400' \
  '<script>alert(1)</script> logged in on 12-22-26 12:00 with 2400 baud to node 1' \
  '**** 12-22-26 12:30  Node 2: incoming call, CONNECT 9600' \
  '<b>Bold</b> <i>&lt&gt</i> logged in on 12-22-26 12:31 with 9600 baud to node 2' \
  >>"$hostile/c/ostrel/mwork/callers.log"
run_wendrop "$hostile"
mapfile -t callers < <(callers_of "$hostile")
timeout 60 "$viewer" --html "$hostile/c/ostrel/display/CALLERS.BBS" >"$scratch/hostile.html"
# A bulletin of its own, where each line would change the title or the DOM if it ran.
lines=(
  "<script>document.title='a script ran'</script>"
  "<img src=x onerror=\"document.title='a handler ran'\">"
  "<svg onload=\"document.body.className='ran'\"></svg> & \"quotes\" 'too'"
)
printf '@CLS@@X0F%s\r\n@X1E%s\r\n@X4F%s\r\n@PAUSE@\r\n' "${lines[@]}" >"$scratch/hostile.bbs"
timeout 60 "$viewer" --html "$scratch/hostile.bbs" >"$scratch/bulletin.html"
for page in hostile bulletin; do
  # The page forbids scripts; a copy without that policy shows that the escaping alone keeps
  # them from running.
  grep -v 'http-equiv="Content-Security-Policy"' "$scratch/$page.html" \
    >"$scratch/$page-no-policy.html"
  if cmp -s "$scratch/$page.html" "$scratch/$page-no-policy.html"; then
    fail "the $page page has a script policy to take out"
  fi
done
# check_dom PAGE TITLE TEXT...: the rendered page keeps its title and shows each text as text.
check_dom() {
  local page=$1
  shift
  echo "-- $page.html"
  chromium_run --dump-dom "$scratch/$page.html" >"$scratch/$page.dom"
  timeout 60 python3 "$checker" dom "$scratch/$page.dom" "$@" || fail "the DOM of $page.html"
}
for page in hostile hostile-no-policy; do
  check_dom "$page" CALLERS.BBS "${callers[@]}"
done
for page in bulletin bulletin-no-policy; do
  check_dom "$page" hostile.bbs "${lines[@]}"
done

if [ "$failures" -gt 0 ]; then
  echo "== Browser test failed: $failures step(s)"
  exit 1
fi
echo "== Browser test passed"
