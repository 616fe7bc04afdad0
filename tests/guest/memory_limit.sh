#!/bin/bash
# Under a small address-space limit (ulimit -v) the 3D demo either runs its
# frames (status 0) or ends with a line of ours on standard error and status
# 8: never a crash (139), an abort (134) or silence. Limits below what the
# dynamic loader needs end before the program starts; they prove nothing
# and are passed over.
# usage: memory_limit.sh TIXA BIOS CUBE_EXE
set -u
tixa=$1 bios=$2 cube=$3
top=$(mktemp -d "${TMPDIR:-/tmp}/tixa-memory.XXXXXX") || exit 2
failed=0 ran=0
for kib in 205000 210000 215000 220000 225000 230000 235000 240000 250000 260000 280000; do
  (ulimit -v $kib && exec env -u DISPLAY "$tixa" --bios="$bios" --frames=30 "$cube") >"$top/out" 2>"$top/err"
  rc=$?
  if [ $rc -eq 127 ] && grep -q 'error while loading shared libraries' "$top/err"; then continue; fi
  ran=$((ran + 1))
  if [ $rc -eq 0 ] && grep -q '^# Tixa # Frame limit reached$' "$top/out"; then continue; fi
  if [ $rc -eq 8 ] && grep -q '^# Tixa # .*: the run ends$' "$top/err"; then continue; fi
  echo "FAILED at ulimit -v $kib: status $rc (expected 0 after 30 frames, or 8 with a word on standard error)"
  echo "--- standard output"; tail -n 5 "$top/out"
  echo "--- standard error"; tail -n 5 "$top/err"
  echo "reproduce: (ulimit -v $kib; $tixa --bios=$bios --frames=30 $cube)"
  failed=1
done
[ $ran -gt 0 ] || { echo "FAILED: no limit let the program start"; failed=1; }
rm -rf "$top"
exit $failed
