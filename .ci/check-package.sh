#!/usr/bin/env bash
# Builds the Debian package and checks it as a new user would meet it: what it holds, and the
# packaged program run on the packaged example board. The package is only unpacked into a
# scratch directory, never installed on this machine.
set -euo pipefail
cd "$(dirname "$0")/.."

# dpkg-dev gives dpkg-shlibdeps for the package's dependencies, file lets CPack find the
# programs among the files, groff-base and mandoc check the manual pages, lintian the package,
# devscripts' hardening-check the programs.
source .ci/install-missing.sh
install_missing cmake ninja-build g++ dpkg-dev file groff-base mandoc lintian devscripts
# systemd-analyze checks the units without a running systemd, and calls man-db's man for the
# unit's manual page; logrotate tries the log's rotation.
install_missing systemd man-db logrotate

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
# Dated by the commit, as a distribution's build dates a package, so that it can be built again
# byte for byte.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
build_package() {  # build_package DIR: the README's package build, in DIR
  cmake --preset package -B "$1" && cmake --build "$1" && (cd "$1" && cpack -G DEB)
}
if ! build_package "$build" >"$scratch/build.log" 2>&1; then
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

echo "== The same package from a second build elsewhere"
again=$scratch/again
if build_package "$again" >"$scratch/again.log" 2>&1; then
  check "a second build in another directory gives the same package, byte for byte" \
    cmp "$deb" "$again/$(basename "$deb")"
else
  tail -n 20 "$scratch/again.log"
  fail "the package builds a second time"
fi
rm -rf "$again"

echo "== What the package holds"
field() { dpkg-deb -f "$deb" "$1"; }
check "Package is wendrop" test "$(field Package)" = wendrop
version=$(sed -n 's/^project(wendrop VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
check "Version is the project's, $version" test "$(field Version)" = "$version"
check "Section is utils" test "$(field Section)" = utils
check "Multi-Arch is foreign" test "$(field Multi-Arch)" = foreign
check "Depends names libc6: $(field Depends)" grep -q 'libc6' <<<"$(field Depends)"

dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's#^\./##' >"$scratch/contents"
doc=usr/share/doc/wendrop
for path in usr/bin/wendrop usr/bin/wendrop-view usr/share/man/man1/wendrop.1.gz \
  usr/share/man/man1/wendrop-view.1.gz "$doc/README.md" "$doc/copyright" "$doc/changelog.gz" \
  "$doc/examples/wendrop.cfg" \
  "$doc/examples/run-example.sh" "$doc/examples/c/ostrel/mwork/callers.log" \
  "$doc/examples/c/ostrel/display/" "$doc/examples/scheduled/wendrop.cron.d" \
  "$doc/examples/scheduled/wendrop.logrotate" "$doc/examples/scheduled/wendrop.service" \
  "$doc/examples/scheduled/wendrop.timer" "$doc/examples/scheduled/wendrop.path" \
  "$doc/examples/scheduled/afterjob.bat" \
  "$doc/examples/scheduled/afterjob.sh"; do
  check "lists $path" grep -qxF "$path" "$scratch/contents"
done

echo "== The unpacked package"
root=$scratch/root
dpkg -x "$deb" "$root"
# diff compares bytes, so the CR LF line ends and the display folder's .keep count too.
check "the examples are the source's, byte for byte" diff -r examples "$root/$doc/examples"
for page in wendrop.1 wendrop-view.1; do
  packed=$root/usr/share/man/man1/$page.gz
  check "$page.gz is the source's page" cmp -s "doc/$page" <(zcat "$packed")
  check "groff -man -ww -z $page prints nothing" \
    test -z "$(zcat "$packed" | groff -man -ww -z 2>&1)"
  check "mandoc -Tlint $page prints nothing" test -z "$(mandoc -Tlint "$packed" 2>&1)"
done
check "the copyright file holds the licence's text" \
  grep -qF " Permission is hereby granted, free of charge," "$root/$doc/copyright"
zcat "$root/$doc/changelog.gz" >"$scratch/changelog"
check "the changelog's first entry is version $version" \
  test "$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)" = "$version"

echo "== lintian --pedantic -I: no error, warning or pedantic tag"
# Info tags are shown but do not fail the check.
lintian_status=0
lintian --pedantic -I --fail-on error,warning,pedantic "$deb" \
  2> >(grep -v '^running with root' >&2) || lintian_status=$?
check "lintian finds no error, warning or pedantic tag (status $lintian_status)" \
  test "$lintian_status" -eq 0

echo "== hardening-check"
# The string checks are compiled in (-D_FORTIFY_SOURCE), but where every size is known to be
# safe no checked call is left for hardening-check to find; so the flag is checked instead.
check "the programs are compiled with -D_FORTIFY_SOURCE" \
  grep -q -- '-D_FORTIFY_SOURCE=' "$build/build.ninja"
# Control-flow protection on x86-64. hardening-check sees it in the mark the linker gives a
# program only when every object linked in carries it, the C library's start files too; where
# they do not (Debian 12's), a program made with the flag is left unmarked, so the check asks
# for the mark only where a one-line program gets it.
cf_protection=(--nocfprotection)
cf_protection_text=
if [ "$(dpkg --print-architecture)" = amd64 ]; then
  check "the programs are compiled with -fcf-protection" \
    grep -q -- '-fcf-protection' "$build/build.ninja"
  compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
  echo 'int main() { return 0; }' >"$scratch/probe.cc"
  if "$compiler" -fcf-protection -o "$scratch/probe" "$scratch/probe.cc" &&
    readelf -n "$scratch/probe" | grep -q 'x86 feature: IBT, SHSTK'; then
    cf_protection=()
    cf_protection_text=", with control-flow protection"
  else
    echo "note  this system's start files carry no control-flow mark: not asked of hardening-check"
  fi
fi
check "the programs are PIE, stack-protected, with full RELRO$cf_protection_text" \
  hardening-check --quiet --nofortify "${cf_protection[@]}" "$root/usr/bin/wendrop" \
  "$root/usr/bin/wendrop-view"

echo "== The packaged program on a copy of the packaged example board"
board=$scratch/board
cp -R "$root/$doc/examples" "$board"
status=0
(cd "$board" && WENDROP_DRIVE_C="$board/c" timeout 60 "$root/usr/bin/wendrop" wendrop.cfg >screen.txt 2>&1) ||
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

# The README's web-page line for the service, run as the unit runs it: in the board's directory
# under the unit's UMask=0027. The page is public, so it must come out readable by all.
mapfile -t post_lines < <(grep '^ExecStartPost=' "$root/$doc/README.md")
check "the README has one ExecStartPost= line, the web page's" test "${#post_lines[@]}" -eq 1
www=$scratch/www
mkdir "$www"
post_line=$(sed -e "s#/usr/bin/wendrop-view #$root/usr/bin/wendrop-view #" \
  -e "s#/var/www/bbs/#$www/#g" <<<"${post_lines[0]:-}")
post_command=$(sed -n "s#^ExecStartPost=/bin/sh -c '\(.*\)'\$#\1#p" <<<"$post_line")
check "the ExecStartPost= line runs one sh -c command" test -n "$post_command"
status=0
(cd "$board" && umask 0027 && sh -c "$post_command") || status=$?
check "the web page's command exits with status 0 (got $status)" test "$status" -eq 0
check "the web page callers.html is readable by all (mode $(stat -c %a "$www/callers.html" \
  2>/dev/null))" test "$(stat -c %a "$www/callers.html" 2>/dev/null)" = 644
check "the web page shows the board's name" grep -q "The Lighthouse BBS" "$www/callers.html"
check "no temporary page is left" test ! -e "$www/callers.html.tmp"

# run-example.sh, as a sysop may start it by hand.
example_script=$root/$doc/examples/run-example.sh
status=0
sh "$example_script" >/dev/null 2>"$scratch/usage.txt" || status=$?
check "run-example.sh without arguments prints its usage and exits with 2 (got $status)" \
  test "$status" -eq 2 -a "$(head -c 7 "$scratch/usage.txt")" = "usage: "
mkdir "$scratch/own"
echo "the sysop's file" >"$scratch/own/notes.txt"
status=0
sh "$example_script" "$root/usr/bin/wendrop" "$root/usr/bin/wendrop-view" "$scratch/own" \
  >/dev/null 2>&1 || status=$?
check "run-example.sh refuses a directory of other files and leaves them (status $status)" \
  test "$status" -eq 2 -a -f "$scratch/own/notes.txt"
status=0
sh "$example_script" "$root/usr/bin/wendrop" "$root/usr/bin/wendrop-view" "$scratch/example" \
  >"$scratch/example.txt" 2>&1 || status=$?
check "run-example.sh runs the example board and shows its bulletin (status $status)" \
  grep -q "The Lighthouse BBS" "$scratch/example.txt"

echo "== The scheduled-run files"
scheduled=$root/$doc/examples/scheduled
# verify needs the program the unit starts and the manual page it names: a copy of the unit
# starts the unpacked program, and man looks in the unpacked pages.
units=$scratch/units
mkdir "$units"
sed "s#^ExecStart=/usr/bin/wendrop #ExecStart=$root/usr/bin/wendrop #" "$scheduled/wendrop.service" \
  >"$units/wendrop.service"
cp "$scheduled/wendrop.timer" "$scheduled/wendrop.path" "$units/"
check "the unit copy starts the unpacked program" grep -q "^ExecStart=$root/usr/bin/wendrop " \
  "$units/wendrop.service"
check "systemd-analyze verify passes for wendrop.service, wendrop.timer and wendrop.path" \
  env MANPATH="$root/usr/share/man" systemd-analyze verify "$units/wendrop.service" \
  "$units/wendrop.timer" "$units/wendrop.path"
# The board at /srv/ostrel is laid out as the example board is, so the watched file is there.
watched=$(sed -n 's#^PathModified=/srv/ostrel/##p' "$scheduled/wendrop.path")
check "wendrop.path watches the board's callers log, ${watched:-nothing under /srv/ostrel}" \
  test -n "$watched" -a -f "$board/$watched"
# The service with the README's web-page line, as a sysop would add it.
mkdir "$units/with-page"
{
  cat "$units/wendrop.service"
  echo "${post_lines[0]:-}"
} >"$units/with-page/wendrop.service"
check "systemd-analyze verify passes for wendrop.service with the web page's line" \
  env MANPATH="$root/usr/share/man" systemd-analyze verify "$units/with-page/wendrop.service"
security=$(systemd-analyze security --offline=true --threshold=20 "$scheduled/wendrop.service") &&
  status=0 || status=$?
check "systemd-analyze security rates wendrop.service 2.0 or lower:$(grep -o ' [0-9.]* [A-Z]*' \
  <<<"$security" | tail -n 1)" test "$status" -eq 0
# The rotation of a log in a scratch board, as this machine's user rather than the board's.
rotated=$scratch/rotated
mkdir "$rotated"
sed -e "s#/srv/ostrel/#$rotated/#" -e "s/ bbs bbs$/ $(id -un) $(id -gn)/" \
  "$scheduled/wendrop.logrotate" >"$scratch/wendrop.logrotate"
echo "a final screen" >"$rotated/wendrop.log"
printf 'an old error log\r\n' >"$rotated/WENDROP.ERR"
check "logrotate rotates wendrop.log and WENDROP.ERR" \
  logrotate --force --state "$scratch/logrotate.state" "$scratch/wendrop.logrotate"
for log in wendrop.log WENDROP.ERR; do
  check "the old $log is $log.1, and a new, empty $log is made" \
    test -s "$rotated/$log.1" -a -e "$rotated/$log" -a ! -s "$rotated/$log"
done
# A failed run after the rotation starts the new error log with its heading.
printf 'OSTREL=C:\\OSTREL\r\n' >"$rotated/no-text.cfg"
(cd "$rotated" && timeout 60 "$root/usr/bin/wendrop" no-text.cfg >/dev/null 2>&1) || true
check "the next failure writes the heading into the new WENDROP.ERR, then its entry" \
  test "$(head -n 1 "$rotated/WENDROP.ERR" | tr -d '\r')" = \
  "Wendrop - The Ostrel Callers Log Bulletin v1.02" -a "$(wc -l <"$rotated/WENDROP.ERR")" -eq 5

if [ "$failures" -gt 0 ]; then
  echo "== Package check failed: $failures check(s)"
  exit 1
fi
echo "== Package check passed"
