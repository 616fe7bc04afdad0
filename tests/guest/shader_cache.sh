#!/bin/bash
# The rasterizer's compiled shaders are kept in the user's cache directory
# ($XDG_CACHE_HOME/tixa, else ~/.cache/tixa), and a run with them there draws
# the same picture. (Mesa writes them from a thread of its own that the end
# of the run may cut short, so a later run may still add some.) The user's
# own Mesa settings win: with the cache turned off nothing is written.
# usage: shader_cache.sh TIXA BIOS CUBE_EXE
set -u
tixa=$1 bios=$2 cube=$3
top=$(mktemp -d "${TMPDIR:-/tmp}/tixa-shaders.XXXXXX") || exit 2
trap 'rm -rf "$top"' EXIT
failed=0
run() {  # run NAME ENV...: 5 frames of the demo, the picture in $top/NAME.png
  local name=$1
  shift
  env -u DISPLAY -u MESA_SHADER_CACHE_DIR -u MESA_SHADER_CACHE_DISABLE -u XDG_CACHE_HOME "$@" \
    "$tixa" --bios="$bios" --frames=5 --screenshot="$top/$name.png" "$cube" >"$top/$name.out" 2>"$top/$name.err" ||
    { echo "FAILED: run $name: status $?"; cat "$top/$name.err"; failed=1; }
}
files() { find "$1" -type f 2>/dev/null | sort; }

run first XDG_CACHE_HOME="$top/xdg"
[ -n "$(files "$top/xdg/tixa")" ] || { echo "FAILED: nothing kept under \$XDG_CACHE_HOME/tixa"; failed=1; }
run second XDG_CACHE_HOME="$top/xdg"
cmp -s "$top/first.png" "$top/second.png" || { echo "FAILED: the pictures differ"; failed=1; }

mkdir "$top/home"
run home HOME="$top/home"
[ -n "$(files "$top/home/.cache/tixa")" ] || { echo "FAILED: nothing kept under ~/.cache/tixa"; failed=1; }
[ "$(stat -c %a "$top/home/.cache")" = 700 ] || { echo "FAILED: a new ~/.cache is not private"; failed=1; }

run off XDG_CACHE_HOME="$top/off" MESA_SHADER_CACHE_DISABLE=true
[ -z "$(files "$top/off")" ] || { echo "FAILED: written with the cache turned off:"; files "$top/off"; failed=1; }
cmp -s "$top/first.png" "$top/off.png" || { echo "FAILED: the picture without the cache differs"; failed=1; }
exit $failed
