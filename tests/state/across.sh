#!/usr/bin/env bash
# across.sh TIXA BIOS PROGRAM N M [OPTION...]: a run of PROGRAM to frame M
# against a run stopped at frame N (--save-state) and continued in another
# process (--load-state, M - N frames). Passes when the continued run's
# standard output is what the whole run printed after frame N, and the
# screenshot, VRAM and whole machine (a state saved at M) are the same. The
# OPTIONs are given to the first two runs only: the continued one has them
# from the state.
set -u
tixa=$1 bios=$2 program=$3 n=$4 m=$5
shift 5
options=("$@")
dir=$(mktemp -d "${TMPDIR:-/tmp}/tixa-state.XXXXXX") || exit 2
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/whole" "$dir/first" "$dir/rest"
run() {  # run DIR OPTION...: in DIR, without a display; output in DIR/out, status in DIR/status
  local d=$1
  shift
  (cd "$dir/$d" && DISPLAY= timeout -k 5 120 "$tixa" --bios="$bios" --fps=0 "$@" >out 2>err)
  echo $? >"$dir/$d/status"
}
run whole "${options[@]}" --frames="$m" --screenshot=shot.png --vram=vram.png --save-state=end.state "$program"
run first "${options[@]}" --frames="$n" --save-state="$dir/at$n.state" "$program"
run rest --frames=$((m - n)) --screenshot=shot.png --vram=vram.png --save-state=end.state \
  --load-state="$dir/at$n.state"
failed=0
for d in whole first rest; do
  if [ "$(cat "$dir/$d/status")" != 0 ]; then
    echo "FAILED: the $d run ended with status $(cat "$dir/$d/status")"
    cat "$dir/$d/err"
    failed=1
  fi
done
[ $failed = 0 ] || exit 1

# What the whole run printed after frame N: its output past what the first
# run printed before its end line (which may end a line the program began).
# The continued run prints the start-up line, and says that there is no
# display when it opens the loaded display mode; the rest is the machine's.
end_line='# Tixa # Frame limit reached'
before=$(($(stat -c %s "$dir/first/out") - ${#end_line} - 1))
if [ "$(tail -c $((${#end_line} + 1)) "$dir/first/out")" != "$end_line" ] ||
  ! cmp -s <(head -c "$before" "$dir/whole/out") <(head -c "$before" "$dir/first/out"); then
  echo "FAILED: the first $n frames printed something else than the whole run's first $n"
  failed=1
fi
tail -c +$((before + 1)) "$dir/whole/out" >"$dir/after"
tail -n +2 "$dir/rest/out" | grep -v '^# Tixa # No display: running without a window$' >"$dir/continued"
if ! cmp -s "$dir/after" "$dir/continued"; then
  echo "FAILED: standard output after frame $n differs (whole run <, continued run >)"
  diff "$dir/after" "$dir/continued" | head -10
  failed=1
fi
for f in shot.png vram.png end.state; do
  [ -e "$dir/whole/$f" ] || [ -e "$dir/rest/$f" ] || [ $f = end.state ] || continue  # no display mode: no screenshot
  if ! cmp -s "$dir/whole/$f" "$dir/rest/$f"; then
    echo "FAILED: $f differs between the whole run and the continued one"
    failed=1
  fi
done
[ $failed = 0 ] && echo "$(basename "$program"): frames $n to $m the same across processes"
exit $failed
