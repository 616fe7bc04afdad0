# Sourced by the debugger's test scripts: start_tixa TIXA BIOS EXE runs
# tixa --gdb=0 on EXE in the background (standard output in tixa.out,
# standard error in tixa.err) and sets pid, and port once tixa says it;
# without a port it says why and ends the script with status 1. The
# debugger connects to 127.0.0.1:port, the stub's address, which needs no
# name lookup. wait_tixa then sets status to tixa's exit status, or kills a
# tixa still running (waiting for a debugger that failed) after 60 s and
# sets 124.
start_tixa() {
  "$1" --bios="$2" --gdb=0 --frames=20000 "$3" >tixa.out 2>tixa.err &
  pid=$!
  port=
  for _ in $(seq 600); do  # until tixa says its port, or ends
    port=$(sed -n 's/^tixa: waiting for the debugger on 127\.0\.0\.1:\([0-9]*\) .*/\1/p' tixa.err)
    [ -n "$port" ] || ! kill -0 $pid 2>/dev/null && break
    sleep 0.1
  done
  if [ -z "$port" ]; then
    echo "tixa gave no port:"; cat tixa.err; kill $pid 2>/dev/null; exit 1
  fi
}

wait_tixa() {
  for _ in $(seq 600); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 $pid 2>/dev/null; then
    echo "tixa still runs 60 s after the debugger's end: killed"
    kill -KILL $pid
    wait $pid 2>/dev/null
    status=124
  else
    wait $pid
    status=$?
  fi
}
