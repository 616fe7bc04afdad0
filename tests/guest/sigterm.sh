#!/bin/bash
# SIGTERM ends a running tixa with exit status 0, and everything it printed
# before comes out.
# usage: sigterm.sh TIXA BIOS IDLE_EXE
set -u
tixa=$1 bios=$2 idle=$3
top=$(mktemp -d "${TMPDIR:-/tmp}/tixa-sigterm.XXXXXX") || exit 2
failed=0

# runs tixa with args in a fresh directory; stops it with SIGTERM once ready
# (a command given as a string) succeeds; compares with the expected text
case_run() {
  local name=$1 expected=$2 ready=$3
  shift 3
  local dir=$top/$name
  mkdir -p "$dir/run"
  cp "$bios" "$dir/run/bios"
  cp "$idle" "$dir/run/"
  (cd "$dir/run" && exec "$tixa" "$@") >"$dir/stdout" 2>"$dir/stderr" &
  local pid=$! waited=0
  until eval "$ready"; do
    sleep 0.05
    waited=$((waited + 1))
    if [ $waited -ge 400 ] || ! kill -0 $pid 2>/dev/null; then
      echo "FAILED $name: tixa did not get ready (exited early or 20 s passed)"
      kill -KILL $pid 2>/dev/null
      wait $pid
      failed=1
      return
    fi
  done
  kill -TERM $pid
  wait $pid
  local rc=$?
  if [ $rc -ne 0 ] || [ "$(cat "$dir/stdout"; echo .)" != "$(printf '%s' "$expected"; echo .)" ]; then
    echo "FAILED $name: expected exit status 0 and output:"
    printf '%s' "$expected" | cat -A
    echo "got exit status $rc and output:"
    cat -A "$dir/stdout"
    [ -s "$dir/stderr" ] && { echo "standard error:"; head -c 4000 "$dir/stderr"; }
    echo "reproduce: cd $dir/run && $tixa $*   (then kill -TERM it)"
    failed=1
  fi
}

# Idle at the firmware's shell address with the default frame length: the
# frame loop has flushed the start-up line; SIGTERM adds nothing to it.
boot_line='# Tixa # Loading Bios in memory...OK
'
case_run no_program "$boot_line" '[ -s "$dir/stdout" ]'

# A frame of 2e9 instructions does not end for a long while, so the frame
# loop does not flush: what the program printed comes out only at SIGTERM.
# Ready once tixa has used 0.3 s of processor time, long after its start-up.
ticks=$(getconf CLK_TCK)
cpu_used() { awk -v t="$ticks" '{ exit !(($14 + $15) >= 0.3 * t) }' /proc/$pid/stat 2>/dev/null; }
case_run long_frame "$boot_line# Tixa # Loading exec $(basename "$idle") ... OK
waiting for a signal
" cpu_used -v 2000000 "$(basename "$idle")"

if [ $failed -eq 0 ]; then rm -rf "$top"; else echo "kept in $top"; fi
exit $failed
