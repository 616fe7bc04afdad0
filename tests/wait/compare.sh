#!/usr/bin/env bash
# compare.sh TIXA BIOS DIR: runs each program DIR/*.exe for at most 300
# frames with the skip of waiting loops and with --no-wait-skip; passes when
# both runs of each give the same standard output, exit status and VRAM.
set -u
tixa=$1 bios=$2 programs=$3
dir=$(mktemp -d "${TMPDIR:-/tmp}/tixa-wait.XXXXXX") || exit 2
trap 'rm -rf "$dir"' EXIT
failed=0 compared=0
for exe in "$programs"/*.exe; do
  [ -f "$exe" ] || continue
  name=$(basename "$exe" .exe)
  for mode in skip exact; do
    option=()
    [ $mode = exact ] && option=(--no-wait-skip)
    (cd "$dir" && DISPLAY= timeout -k 5 120 "$tixa" --bios="$bios" --fps=0 --frames=300 "${option[@]}" \
      --vram="$dir/$name.png" "$exe" >"$dir/$name.$mode.out" 2>/dev/null)
    echo $? >"$dir/$name.$mode.status"
    [ -f "$dir/$name.png" ] && mv "$dir/$name.png" "$dir/$name.$mode.png"
  done
  for part in out status png; do
    if ! cmp -s "$dir/$name.skip.$part" "$dir/$name.exact.$part"; then
      echo "FAILED: $name: the $part differs with and without the skip"
      diff "$dir/$name.skip.$part" "$dir/$name.exact.$part" 2>/dev/null | head -5
      failed=1
    fi
  done
  compared=$((compared + 1))
done
[ $compared -gt 0 ] || { echo "FAILED: no program given"; exit 1; }
echo "$compared programs compared"
exit $failed
