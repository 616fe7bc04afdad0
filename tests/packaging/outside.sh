#!/bin/bash
# The SDK as a developer uses it from a project of their own: the fixture
# project outside/ configured against an installed prefix alone
# (find_package(TixaSDK)), built, its tests run (the program under the
# installed tixa with the installed firmware, its instruction check), and
# the program run again by hand from an empty directory.
# usage: outside.sh PREFIX WORKDIR [FORBIDDEN_PATH...]
# No file of the installed CMake package may name a FORBIDDEN_PATH (the
# build and source trees the prefix came from).
set -u
prefix=$1 work=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
failed=0
fail() { echo "FAILED (outside project): $*"; failed=1; }

package=$prefix/lib/cmake/TixaSDK
[ -f "$package/TixaSDKConfig.cmake" ] || { fail "no $package/TixaSDKConfig.cmake"; exit 1; }
for path in "$@"; do
  named=$(grep -rlF "$path" "$package")
  [ -z "$named" ] || fail "the installed package names $path: $named"
done

mkdir -p "$work"
# CMAKE_PREFIX_PATH is the only way to the SDK: no package registry, no
# default prefixes, so an SDK installed elsewhere on this machine is not found.
cmake -S "$here/outside" -B "$work/build" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
  -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF >"$work/configure.log" 2>&1 ||
  { fail "configuring it"; tail -n 20 "$work/configure.log"; exit 1; }
cmake --build "$work/build" >"$work/build.log" 2>&1 || { fail "building it"; tail -n 20 "$work/build.log"; exit 1; }
for f in scores.exe scores.elf scores.map; do
  [ -s "$work/build/$f" ] || fail "the build made no $f"
done
grep -q "$prefix/lib/tixa-sdk/lib/libc.a" "$work/build/scores.map" || fail "scores.map does not load the installed libc.a"

(cd "$work/build" && ctest --output-on-failure) >"$work/ctest.log" 2>&1 || { fail "its tests"; cat "$work/ctest.log"; }
grep -q "100% tests passed, 0 tests failed out of 2" "$work/ctest.log" ||
  fail "not both of its tests (the run and the instruction check) ran and passed: $(tail -n 3 "$work/ctest.log")"

mkdir -p "$work/run"
cp "$work/build/scores.exe" "$work/run/"
(cd "$work/run" && exec env -u DISPLAY timeout 20 "$prefix/bin/tixa" scores.exe) >"$work/stdout" 2>"$work/stderr" ||
  fail "the installed tixa ended with status $?: $(head -n 5 "$work/stderr")"
sed -n '/^# Tixa # Loading exec scores.exe ... OK$/,$p' "$work/stdout" | tail -n +2 |
  cmp -s - "$here/outside/scores.expected" || fail "scores.exe printed: $(cat "$work/stdout")"
exit $failed
