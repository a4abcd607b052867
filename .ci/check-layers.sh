#!/usr/bin/env bash
# Checks that the code keeps to its layers (CONTRIBUTING.md): fails, naming each file, line and
# include that breaks a rule.
#   - Only src/host includes an operating system's headers or reads errno or the environment.
#     The C library's files, streams, signals and clock and std::filesystem count as the host's
#     too, outside the tests, whose fixtures make real files.
#   - src/host includes nothing from src/ but its own headers and the leaves.
#   - Only the DOS world, the driver and the viewer call the host; the tests' fixtures
#     (test_support) make files and read clocks through it too.
#   - A step (setup, callers, bulletin, errors) includes neither the driver nor the viewer, and
#     of another step only the records it consumes; the driver includes no part of the viewer.
#   - src/platform includes only itself, the host, the scans and the leaves; the viewer includes
#     of the steps only the bulletin's format; src/scan and the leaves include nothing of
#     the program but the scans' own headers.
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."

# Records a step may take from another step.
records='callers/caller_record.h setup/setup_file.h'

mapfile -t files < <(find src -type f \( -name '*.cc' -o -name '*.h' -o -name '*.h.in' \) | sort)

status=0
awk -v records="$records" '
  BEGIN {
    split(records, list, " ")
    for (i in list) {
      record[list[i]] = 1
    }
    step["setup"] = step["callers"] = step["bulletin"] = step["errors"] = 1
    hostCaller["platform"] = hostCaller["driver"] = hostCaller["viewer"] = 1
    leaf["identity.h"] = leaf["file_numbers.h"] = leaf["release_version.h"] = leaf["fault.h"] = 1
    # Headers only the host includes, in every file.
    hostOnly = "^(unistd|fcntl|dirent|windows|io|termios|poll|pthread|sched|grp|pwd)\\.h$|^sys/"
    # The C library reaching the host, which the tests may use to make their fixtures.
    hostLibrary = "^(errno|stdio|stdlib|signal|time)\\.h$|^(cerrno|cstdio|cstdlib|csignal|ctime)$|" \
                  "^(filesystem|fstream|iostream|thread)$"
  }
  function fail(rule) {
    printf "%s:%d: %s: %s\n", FILENAME, FNR, rule, $0
    failed = 1
  }
  FNR == 1 {
    path = FILENAME
    sub(/^src\//, "", path)
    folder = path ~ /\// ? substr(path, 1, index(path, "/") - 1) : path
    isTest = path ~ /(_test\.cc|(^|\/)test_support\.(cc|h))$/
    isFixture = path ~ /^test_support\.(cc|h)$/
  }
  folder != "host" && !isTest && /(^|[^A-Za-z0-9_])(errno|getenv)([^A-Za-z0-9_]|$)/ {
    fail("errno or the environment outside src/host")
  }
  /^[ \t]*#[ \t]*include[ \t]*</ {
    name = $0
    sub(/^[^<]*</, "", name)
    sub(/>.*/, "", name)
    if (folder != "host" && name ~ hostOnly) {
      fail("an operating system header outside src/host")
    } else if (folder != "host" && !isTest && name ~ hostLibrary) {
      fail("the C library reaching the host outside src/host")
    }
    next
  }
  /^[ \t]*#[ \t]*include[ \t]*"/ {
    name = $0
    sub(/^[^"]*"/, "", name)
    sub(/".*/, "", name)
    top = name ~ /\// ? substr(name, 1, index(name, "/") - 1) : name
    if (name == "test_support.h" && isTest) {
      next
    }
    if (top == "host" && folder != "host" && !(folder in hostCaller) && !isFixture) {
      fail("only the DOS world, the driver and the viewer call the host")
    }
    if (folder == "host") {
      if (top != "host" && !(name in leaf)) {
        fail("src/host includes beyond itself and the leaves")
      }
    } else if (folder in step) {
      if (top == "driver" || top == "viewer") {
        fail("a step includes the driver or the viewer")
      } else if (top in step && top != folder && !(name in record)) {
        fail("a step includes another step beyond the records it consumes")
      }
    } else if (folder == "platform") {
      if (top != "platform" && top != "host" && top != "scan" && !(name in leaf)) {
        fail("src/platform includes from above it")
      }
    } else if (folder == "driver") {
      if (top == "viewer") {
        fail("the driver includes the viewer")
      }
    } else if (folder == "viewer") {
      if (top == "driver" || (top in step && name != "bulletin/bulletin_format.h")) {
        fail("the viewer includes the driver or a step")
      }
    } else if (folder == "scan" || folder in leaf) {
      if (folder != "scan" || top != "scan") {
        fail("a leaf includes the program")
      }
    }
  }
  END {
    exit failed
  }
' "${files[@]}" || status=$?

if [ "$status" -eq 0 ]; then
  echo "${#files[@]} files keep to their layers"
fi
exit "$status"
