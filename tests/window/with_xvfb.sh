#!/bin/bash
# Runs a command against a private X server.
# usage: with_xvfb.sh DEPTH|WxHxDEPTH COMMAND [ARGS...]
# Starts Xvfb with one 1024x768 (or W x H) screen of DEPTH bits on a free display
# number, runs COMMAND with DISPLAY set to it, stops the server and exits
# with the command's status (77, "skipped", when Xvfb cannot be started).
set -u
screen=$1
[[ $screen == *x* ]] || screen=1024x768x$screen
depth=${screen##*x}
shift
if ! command -v Xvfb >/dev/null; then
  echo "Xvfb not found (Debian package xvfb): skipped"
  exit 77
fi
top=$(mktemp -d "${TMPDIR:-/tmp}/tixa-xvfb.XXXXXX") || exit 2
xpid=
stop() {
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  rm -rf "$top"
}
trap stop EXIT
trap 'exit 143' TERM INT

# -displayfd: the server picks a free display and writes its number when ready
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$top/display" 2>"$top/log" &
xpid=$!
for _ in $(seq 200); do
  [ -s "$top/display" ] && break
  kill -0 "$xpid" 2>/dev/null || break
  sleep 0.05
done
if [ ! -s "$top/display" ]; then
  echo "Xvfb did not start at depth $depth: skipped"
  cat "$top/log"
  exit 77
fi
export DISPLAY=:$(head -n 1 "$top/display")
# in the background, so that a signal to this script is handled at once
"$@" &
cpid=$!
trap 'kill "$cpid" 2>/dev/null; exit 143' TERM INT
wait "$cpid"
