#!/usr/bin/env bash
# Follows the README as a newcomer would: runs every command block marked runnable, in the order
# they appear, in a fresh clone of the commit checked out here. A block is marked by the line
# "<!-- runnable -->" just before its ```sh fence, a comment that Markdown does not show.
#
# Each block starts in the clone's root, in a shell of its own with a plain environment, a
# terminal's TERM and an empty home; the blocks share only the files they leave. Every command
# of a block must succeed: the first that fails ends the check, naming its block and its line in
# README.md. What a block would do to the machine stays in the scratch directory: `sudo` runs
# its command with DESTDIR set to a scratch root, so `sudo cmake --install` installs there, and
# apt and apt-get only simulate (`--simulate`), which still reads a package file and resolves
# what it needs. So the package is never installed on the machine that runs the check.
set -euo pipefail
cd "$(dirname "$0")/.."

source .ci/install-missing.sh
install_missing git cmake ninja-build g++ libgtest-dev dpkg-dev file less

scratch=$(mktemp -d)
# Open to all, as /tmp is: the suite runs some tests as another account, which must reach its
# temporary directory.
chmod 0755 "$scratch"
trap 'rm -rf "$scratch"' EXIT

commit=$(git rev-parse HEAD)
if ! git diff --quiet HEAD -- README.md; then
  echo "note  README.md has changes not committed: the check follows the committed one"
fi
clone=$scratch/wendrop
# --shared reads this repository's objects in place, so any commit, a detached one too, is there.
git clone --quiet --shared --no-checkout . "$clone"
git -C "$clone" checkout --quiet --detach "$commit"

# The commands that stand for the machine's own: each shim is a small script first on PATH.
shims=$scratch/shims
root=$scratch/root
mkdir -p "$shims" "$root" "$scratch/home" "$scratch/tmp"
chmod 1777 "$scratch/tmp"
printf '#!/bin/sh\nDESTDIR=%q exec "$@"\n' "$root" >"$shims/sudo"
for apt in apt apt-get; do
  printf '#!/bin/sh\nexec /usr/bin/apt-get --simulate "$@"\n' >"$shims/$apt"
done
chmod +x "$shims"/*

# The marked blocks, one script each: every command, with its continuation lines, runs as one
# step, and a step that fails stops the script with the README's line of the command.
blocks=$scratch/blocks
mkdir "$blocks"
awk -v dir="$blocks" '
  function fail(message) { print "README.md:" NR ": " message > "/dev/stderr"; bad = 1; exit 1 }
  function finish_command() {
    if (command != "") {
      printf "{ %s\n} || { status=$?; echo \"README.md:%d: exited with status $status\" >&2;" \
        " exit 1; }\n", command, start >> script
    }
    command = ""
  }
  marked && !inside {
    if ($0 !~ /^```(sh|bash)[ \t]*$/) fail("the runnable mark is not followed by a ```sh block")
    inside = 1; marked = 0; count++
    script = sprintf("%s/%02d.sh", dir, count)
    printf "%d\n", NR + 1 > (script ".line")
    next
  }
  inside && /^```[ \t]*$/ {
    finish_command()
    if (continued) fail("the block ends inside a command")
    inside = 0; close(script); next
  }
  inside {
    if (!continued) {
      if ($0 ~ /^[ \t]*(#.*)?$/) next
      start = NR
    }
    command = command (continued ? "\n" : "") $0
    # A command goes on after a line ending in a backslash, a pipe, && or ||.
    continued = ($0 ~ /(\\|\||&&)[ \t]*$/ && $0 !~ /^[ \t]*#/)
    if (!continued) finish_command()
    next
  }
  /^<!-- runnable -->[ \t]*$/ { marked = 1 }
  END {
    if (bad) exit 1
    if (marked || inside) fail("the file ends inside a runnable block")
    if (count == 0) fail("no block is marked runnable")
  }
' "$clone/README.md"

failed=0
for block in "$blocks"/*.sh; do
  line=$(cat "$block.line")
  title=$(sed -n "${line}p" "$clone/README.md")
  log=${block%.sh}.log
  status=0
  (cd "$clone" && env -i HOME="$scratch/home" TMPDIR="$scratch/tmp" LANG=C.UTF-8 \
    TERM=xterm-256color PATH="$shims:/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin" \
    bash -o pipefail "$block" </dev/null >"$log" 2>&1) || status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log"
    echo "FAIL  README.md:$line: $title"
    failed=1
    break
  fi
  echo "ok    README.md:$line: $title"
done

if [ "$failed" -ne 0 ]; then
  echo "== The README's runnable blocks failed"
  exit 1
fi
echo "== The README's runnable blocks passed"
