#!/usr/bin/env bash
# Builds the Debian package and checks it as a new user would meet it: what it holds, and the
# packaged program run on the packaged example board. The package is only unpacked into a
# scratch directory, never installed on this machine.
set -euo pipefail
cd "$(dirname "$0")/.."

# dpkg-dev gives dpkg-shlibdeps for the package's dependencies, file lets CPack find the
# programs among the files, groff-base checks the manual pages.
source .ci/install-missing.sh
install_missing cmake ninja-build g++ dpkg-dev file groff-base

failures=0
pass() { echo "ok    $1"; }
fail() {
  echo "FAIL  $1"
  failures=$((failures + 1))
}
check() {  # check DESCRIPTION COMMAND...: one line for the outcome of the command
  local description=$1
  shift
  if "$@"; then pass "$description"; else fail "$description"; fi
}

build="build-package"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

echo "== Building the package in $build"
rm -f "$build"/wendrop_*.deb
build_package() {
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF &&
    cmake --build "$build" &&
    (cd "$build" && cpack -G DEB)
}
if ! build_package >"$scratch/build.log" 2>&1; then
  cat "$scratch/build.log"
  fail "the package builds"
  exit 1
fi
debs=("$build"/wendrop_*.deb)
if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  fail "the build leaves one wendrop_*.deb in $build"
  exit 1
fi
deb=${debs[0]}
pass "the package builds: $deb"

echo "== What the package holds"
field() { dpkg-deb -f "$deb" "$1"; }
check "Package is wendrop" test "$(field Package)" = wendrop
version=$(sed -n 's/^project(wendrop VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
check "Version is the project's, $version" test "$(field Version)" = "$version"
check "Section is utils" test "$(field Section)" = utils
check "Depends names libc6: $(field Depends)" grep -q 'libc6' <<<"$(field Depends)"

dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's#^\./##' >"$scratch/contents"
doc=usr/share/doc/wendrop
for path in usr/bin/wendrop usr/bin/wendrop-view usr/share/man/man1/wendrop.1 \
  usr/share/man/man1/wendrop-view.1 "$doc/README.md" "$doc/examples/wendrop.cfg" \
  "$doc/examples/run-example.sh" "$doc/examples/c/ostrel/mwork/callers.log" \
  "$doc/examples/c/ostrel/display/" "$doc/examples/scheduled/wendrop.cron" \
  "$doc/examples/scheduled/wendrop.service" "$doc/examples/scheduled/wendrop.timer" \
  "$doc/examples/scheduled/afterjob.bat" "$doc/examples/scheduled/afterjob.sh"; do
  check "lists $path" grep -qxF "$path" "$scratch/contents"
done

echo "== The unpacked package"
root=$scratch/root
dpkg -x "$deb" "$root"
# diff compares bytes, so the CR LF line ends and the display folder's .keep count too.
check "the examples are the source's, byte for byte" diff -r examples "$root/$doc/examples"
for page in wendrop.1 wendrop-view.1; do
  check "groff -man -ww -z $page prints nothing" \
    test -z "$(groff -man -ww -z "$root/usr/share/man/man1/$page" 2>&1)"
  if command -v mandoc >/dev/null; then
    check "mandoc -Tlint $page prints nothing" \
      test -z "$(mandoc -Tlint "$root/usr/share/man/man1/$page" 2>&1)"
  fi
done

echo "== The packaged program on a copy of the packaged example board"
board=$scratch/board
cp -R "$root/$doc/examples" "$board"
status=0
(cd "$board" && WENDROP_DRIVE_C="$board/c" "$root/usr/bin/wendrop" wendrop.cfg >screen.txt 2>&1) ||
  status=$?
check "wendrop exits with status 0 (got $status)" test "$status" -eq 0
bulletin=$board/c/ostrel/display/CALLERS.BBS
check "the bulletin c/ostrel/display/CALLERS.BBS is written" test -f "$bulletin"
check 'the bulletin ends with "@PAUSE@\r\n"' \
  test "$(tail -c 9 "$bulletin" 2>/dev/null | od -An -c | tr -s ' ')" = " @ P A U S E @ \r \n"
check "no error log WENDROP.ERR is written" test ! -e "$board/WENDROP.ERR"
check "the final screen names the bulletin" grep -q "Writing Output File CALLERS.BBS" \
  "$board/screen.txt"
check "wendrop-view --plain shows the board's name" \
  grep -q "The Lighthouse BBS" <<<"$("$root/usr/bin/wendrop-view" --plain "$bulletin")"

if [ "$failures" -gt 0 ]; then
  echo "== Package check failed: $failures check(s)"
  exit 1
fi
echo "== Package check passed"
