#!/usr/bin/env bash
# compare.sh TIXA BIOS EXE...: runs each program for at most 300 frames on
# the interpreter and on the recompiler; passes when both runs of each give
# the same standard output, exit status and VRAM.
set -u
tixa=$1 bios=$2
shift 2
dir=$(mktemp -d "${TMPDIR:-/tmp}/tixa-recompiler.XXXXXX") || exit 2
trap 'rm -rf "$dir"' EXIT
failed=0 compared=0
for exe in "$@"; do
  [ -f "$exe" ] || continue
  name=$(basename "$exe" .exe)
  for backend in interpreter recompiler; do
    (cd "$dir" && DISPLAY= timeout -k 5 120 "$tixa" --bios="$bios" --fps=0 --frames=300 --cpu=$backend \
      --vram="$dir/$name.png" "$exe" >"$dir/$name.$backend.out" 2>/dev/null)
    echo $? >"$dir/$name.$backend.status"
    [ -f "$dir/$name.png" ] && mv "$dir/$name.png" "$dir/$name.$backend.png"
  done
  for part in out status png; do
    if ! cmp -s "$dir/$name.interpreter.$part" "$dir/$name.recompiler.$part"; then
      echo "FAILED: $name: the $part differs on the recompiler"
      diff "$dir/$name.interpreter.$part" "$dir/$name.recompiler.$part" 2>/dev/null | head -5
      echo "repro: $tixa --bios=$bios --fps=0 --frames=300 --cpu=recompiler $exe"
      failed=1
    fi
  done
  compared=$((compared + 1))
done
[ $compared -gt 0 ] || { echo "FAILED: no program given"; exit 1; }
echo "$compared programs compared"
exit $failed
