#!/usr/bin/env bash
# compare_runs.sh TIXA BIOS "OPTIONS A" "OPTIONS B" PROGRAM...: runs each
# program (a console executable, or a directory: every *.exe in it) for at
# most 300 frames with each set of options; passes when both runs of each
# give the same standard output, exit status and VRAM.
set -u
tixa=$1 bios=$2 a=$3 b=$4
shift 4
dir=$(mktemp -d "${TMPDIR:-/tmp}/tixa-compare.XXXXXX") || exit 2
trap 'rm -rf "$dir"' EXIT
programs=()
for p in "$@"; do
  if [ -d "$p" ]; then programs+=("$p"/*.exe); else programs+=("$p"); fi
done
failed=0 compared=0
for exe in "${programs[@]}"; do
  [ -f "$exe" ] || continue
  name=$(basename "$exe" .exe)
  for side in a b; do
    read -r -a options <<<"${!side}"
    (cd "$dir" && DISPLAY= timeout -k 5 120 "$tixa" --bios="$bios" --fps=0 --frames=300 "${options[@]}" \
      --vram="$dir/$name.png" "$exe" >"$dir/$name.$side.out" 2>/dev/null)
    echo $? >"$dir/$name.$side.status"
    [ -f "$dir/$name.png" ] && mv "$dir/$name.png" "$dir/$name.$side.png"
  done
  for part in out status png; do
    if ! cmp -s "$dir/$name.a.$part" "$dir/$name.b.$part"; then
      echo "FAILED: $name: the $part differs between \"$a\" and \"$b\""
      diff "$dir/$name.a.$part" "$dir/$name.b.$part" 2>/dev/null | head -5
      echo "repro: $tixa --bios=$bios --fps=0 --frames=300 $b $exe"
      failed=1
    fi
  done
  compared=$((compared + 1))
done
[ $compared -gt 0 ] || { echo "FAILED: no program given"; exit 1; }
echo "$compared programs compared"
exit $failed
