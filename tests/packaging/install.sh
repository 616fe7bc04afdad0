#!/bin/bash
# `cmake --install` of this build tree into a prefix of its own: what it
# holds, then the SDK used from there by a project outside the sources
# (outside.sh).
# usage: install.sh BUILD_DIR SOURCE_DIR
set -u
build=$1 source=$2
top=$(mktemp -d "${TMPDIR:-/tmp}/tixa-install.XXXXXX") || exit 2
failed=0
fail() { echo "FAILED: $*"; failed=1; }

prefix=$top/prefix
cmake --install "$build" --prefix "$prefix" >"$top/install.log" 2>&1 ||
  { fail "cmake --install ended with status $?"; tail -n 20 "$top/install.log"; }
for f in bin/tixa bin/elf2exe share/tixa/bios share/man/man6/tixa.6.gz share/applications/tixa.desktop \
         lib/tixa-sdk/console.ld lib/tixa-sdk/check-instructions lib/tixa-sdk/include/bios.h \
         lib/tixa-sdk/include/gpu.h lib/tixa-sdk/newlib/include/stdio.h lib/tixa-sdk/newlib/include/sys/types.h \
         lib/tixa-sdk/lib/crt0.o lib/tixa-sdk/lib/libconsole.a lib/tixa-sdk/lib/libc.a lib/tixa-sdk/lib/libm.a \
         lib/tixa-sdk/lib/libgcc.a share/doc/tixa-sdk/COPYING.RUNTIME share/doc/tixa-sdk/COPYING.NEWLIB \
         lib/cmake/TixaSDK/TixaSDKConfig.cmake lib/cmake/TixaSDK/TixaSDKConfigVersion.cmake; do
  [ -s "$prefix/$f" ] || fail "$f is not installed"
done
[ -x "$prefix/lib/tixa-sdk/check-instructions" ] || fail "the instruction check is not installed executable"

if [ $failed -eq 0 ]; then
  "$(dirname "$0")/outside.sh" "$prefix" "$top/outside" "$(cd "$build" && pwd)" "$(cd "$source" && pwd)" || failed=1
fi
if [ $failed -ne 0 ]; then
  echo "reproduce: $0 $*   (kept in $top)"
  exit 1
fi
rm -rf "$top"
