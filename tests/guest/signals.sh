#!/bin/bash
# The ends of a run that come from outside: SIGTERM, SIGINT and SIGHUP end it
# with status 0, and standard output that can no longer be written (a closed
# pipe, a full disk) with status 7; either way through the normal end of the
# run: what was printed before comes out (where it can), and the --vram
# picture is written. A fault of the host (a signal such as SIGSEGV or
# SIGABRT, here sent from outside) ends it with status 8 and a word on
# standard error, what was printed before still coming out; not under the
# sanitizers (HOST "no"), whose own handlers report those.
# usage: signals.sh TIXA BIOS IDLE_EXE CHATTER_EXE HOST
set -u
tixa=$1 bios=$2 idle=$3 chatter=$4 host=${5:-yes}
top=$(mktemp -d "${TMPDIR:-/tmp}/tixa-signals.XXXXXX") || exit 2
failed=0
ticks=$(getconf CLK_TCK)

boot_line='# Tixa # Loading Bios in memory...OK
'
idle_lines="$boot_line# Tixa # Loading exec $(basename "$idle") ... OK
waiting for a signal
"
vram_line='# Tixa # Writing VRAM v.png...OK
'

# run NAME HOW STATUS EXPECTED ARGS...
#   HOW: a signal name (sent once READY holds), "pipe" (standard output read
#   by head -n 3) or "full" (standard output to /dev/full)
#   EXPECTED: the whole standard output, or "-" for no check (pipe, full)
# The run must end with STATUS, and with v.png written when ARGS has --vram.
run() {
  local name=$1 how=$2 status=$3 expected=$4
  shift 4
  local dir=$top/$name
  mkdir -p "$dir/run"
  cp "$bios" "$dir/run/bios"
  cp "$idle" "$chatter" "$dir/run/"
  local rc
  case $how in
    pipe)
      (cd "$dir/run" && exec timeout -k 5 20 "$tixa" "$@") 2>"$dir/stderr" | head -n 3 >"$dir/stdout"
      rc=${PIPESTATUS[0]}
      ;;
    full)
      (cd "$dir/run" && exec timeout -k 5 20 "$tixa" "$@") >/dev/full 2>"$dir/stderr"
      rc=$?
      ;;
    *)
      (cd "$dir/run" && exec "$tixa" "$@") >"$dir/stdout" 2>"$dir/stderr" &
      local pid=$! waited=0
      until ready $pid "$dir"; do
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
      kill -"$how" $pid
      wait $pid
      rc=$?
      ;;
  esac
  local why=
  [ $rc -eq "$status" ] || why="exit status $rc, expected $status"
  if [ "$expected" != - ] && [ "$(cat "$dir/stdout"; echo .)" != "$(printf '%s' "$expected"; echo .)" ]; then
    why="${why:+$why; }standard output differs"
  fi
  if [[ " $* " == *" --vram=v.png "* ]] && [ ! -s "$dir/run/v.png" ]; then
    why="${why:+$why; }v.png was not written"
  fi
  if [ "$status" = 8 ]; then
    grep -q "^# Tixa # Fatal signal SIG$how in the host .*: the run ends\$" "$dir/stderr" ||
      why="${why:+$why; }no word on standard error about the signal"
  fi
  if [ "$how" = pipe ] || [ "$how" = full ]; then
    grep -q '^# Tixa # Standard output could not be written' "$dir/stderr" ||
      why="${why:+$why; }no word on standard error about the output"
  fi
  if [ -n "$why" ]; then
    echo "FAILED $name: $why"
    if [ "$expected" != - ]; then
      echo "expected output:"
      printf '%s' "$expected" | cat -A
    fi
    echo "got output:"
    head -c 4000 "$dir/stdout" | cat -A
    [ -s "$dir/stderr" ] && { echo "standard error:"; head -c 4000 "$dir/stderr"; }
    echo "reproduce: cd $dir/run && $tixa $*   (with $how)"
    failed=1
  fi
}

# When the run is ready for the signal: it has printed something (the frame
# loop flushed the start-up line), or, for the cases whose first frame is
# long (and so has not flushed yet), it has used 0.3 s of processor time.
ready_when=
ready() {
  case $ready_when in
    printed) [ -s "$2/stdout" ] ;;
    busy) awk -v t="$ticks" '{ exit !(($14 + $15) >= 0.3 * t) }' /proc/$1/stat 2>/dev/null ;;
  esac
}

# Idle at the firmware's shell address: SIGTERM adds nothing to the start-up line.
ready_when=printed
run no_program TERM 0 "$boot_line"

# A frame of 2e9 instructions does not end for a long while, so the frame
# loop does not flush: what the program printed comes out only at the end.
ready_when=busy
idle=$(basename "$idle") chatter=$(basename "$chatter")
run term_long_frame TERM 0 "$idle_lines" -v 2000000 "$idle"
run int_long_frame INT 0 "$idle_lines$vram_line" -v 2000000 --vram=v.png "$idle"
run hup_long_frame HUP 0 "$idle_lines$vram_line" -v 2000000 --vram=v.png "$idle"

# A fault of the host ends the run at once, without the --vram picture.
if [ "$host" = yes ]; then
  ready_when=printed
  run segv_host SEGV 8 "$boot_line"
  run abrt_host ABRT 8 "$boot_line"
fi

# Standard output that can no longer be written ends the run.
run closed_pipe pipe 7 - --vram=v.png "$chatter"
run full_disk full 7 - --vram=v.png "$chatter"

if [ $failed -eq 0 ]; then rm -rf "$top"; else echo "kept in $top"; fi
exit $failed
