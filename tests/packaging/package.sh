#!/bin/bash
# The Debian packages, made by cpack from this build tree and unpacked into a
# root of their own (dpkg-deb -x, as dpkg would install them): the fields
# they declare, what they hold, and the unpacked tixa running a console
# program from an empty directory with the firmware the package installed.
# usage: package.sh BUILD_DIR HELLO_EXE HELLO_EXPECTED
set -u
build=$1 hello=$2 expected=$3
top=$(mktemp -d "${TMPDIR:-/tmp}/tixa-package.XXXXXX") || exit 2
failed=0
fail() { echo "FAILED: $*"; failed=1; }

(cd "$build" && cpack -G DEB -B "$top/out") >"$top/cpack.log" 2>&1 || {
  fail "cpack -G DEB ended with status $?"
  tail -n 20 "$top/cpack.log"
  echo "kept in $top"
  exit 1
}
player=$(ls "$top"/out/tixa_*.deb 2>/dev/null) sdk=$(ls "$top"/out/tixa-sdk_*.deb 2>/dev/null)
[ -f "$player" ] || fail "no tixa_*.deb in $top/out"
[ -f "$sdk" ] || fail "no tixa-sdk_*.deb in $top/out"
[ $failed -eq 0 ] || { echo "kept in $top"; exit 1; }

# what each package says of itself
field() { dpkg-deb -f "$1" "$2"; }
[ "$(field "$player" Package)" = tixa ] || fail "the player's package is named $(field "$player" Package)"
[ "$(field "$sdk" Package)" = tixa-sdk ] || fail "the SDK's package is named $(field "$sdk" Package)"
for lib in libosmesa6 libx11-6 libpng16-16; do
  field "$player" Depends | grep -q "\b$lib\b" || fail "tixa does not depend on $lib: $(field "$player" Depends)"
done
field "$player" Recommends | grep -q "\blibsdl2-2.0-0\b" ||
  fail "tixa does not recommend libsdl2-2.0-0 (game controllers): $(field "$player" Recommends)"
for dep in "tixa (= $(field "$player" Version))" gcc-mipsel-linux-gnu binutils-mipsel-linux-gnu; do
  field "$sdk" Depends | grep -qF "$dep" || fail "tixa-sdk does not depend on $dep: $(field "$sdk" Depends)"
done

# what the player holds
root=$top/root
dpkg-deb -x "$player" "$root" && dpkg-deb -x "$sdk" "$root" || fail "dpkg-deb -x failed"
for f in usr/bin/tixa usr/share/tixa/bios usr/share/man/man6/tixa.6.gz usr/share/applications/tixa.desktop \
         usr/bin/elf2exe; do
  [ -s "$root/$f" ] || fail "$f is not in the packages"
done
if [ -s "$root/usr/share/man/man6/tixa.6.gz" ]; then
  warnings=$(zcat "$root/usr/share/man/man6/tixa.6.gz" | groff -t -man -ww -z 2>&1)
  [ -z "$warnings" ] || fail "the man page: $warnings"
fi
if command -v desktop-file-validate >/dev/null; then
  out=$(desktop-file-validate "$root/usr/share/applications/tixa.desktop" 2>&1) || fail "the desktop file: $out"
fi

# the unpacked tixa runs a program from an empty directory, with the firmware
# it finds where the package put it
mkdir "$top/run"
cp "$hello" "$top/run/hello.exe"
(cd "$top/run" && exec env -u DISPLAY timeout 20 "$root/usr/bin/tixa" hello.exe) >"$top/stdout" 2>"$top/stderr"
rc=$?
[ $rc -eq 0 ] || fail "the unpacked tixa ended with status $rc"
want_err="tixa: using the firmware where Tixa is installed: $root/usr/bin/../share/tixa/bios"
grep -qxF "$want_err" "$top/stderr" || fail "standard error lacks: $want_err"
loaded='# Tixa # Loading exec hello.exe ... OK'
sed -n "/^$loaded\$/,\$p" "$top/stdout" | tail -n +2 | cmp -s - "$expected" ||
  fail "the program's output differs from $expected"

for f in usr/lib/tixa-sdk/lib/libc.a usr/lib/tixa-sdk/lib/libgcc.a usr/lib/tixa-sdk/include/bios.h \
         usr/lib/cmake/TixaSDK/TixaSDKConfig.cmake; do
  [ -s "$root/$f" ] || fail "$f is not in the SDK's package"
done
# the SDK from the unpacked root, as an installed one
"$(dirname "$0")/outside.sh" "$root/usr" "$top/outside" "$(cd "$build" && pwd)" || failed=1

if [ $failed -ne 0 ]; then
  echo "--- standard output"; head -n 20 "$top/stdout"
  echo "--- standard error"; head -n 20 "$top/stderr"
  echo "reproduce: $0 $*   (kept in $top)"
  exit 1
fi
rm -rf "$top"
