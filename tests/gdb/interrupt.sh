#!/usr/bin/env bash
# interrupt.sh GDB TIXA BIOS EXE ELF DIR: the debugger's own interrupt, in
# DIR. GDB, driven through its machine interface, stops the program at main,
# sets the word that keeps it looping, continues it, interrupts it (the
# 0x03 of GDB's remote protocol) and expects it stopped by SIGINT inside
# main; then it clears the word and detaches, and the program must end with
# status 0, its output whole.
set -u
gdb=$1 tixa=$2 bios=$3 exe=$4 elf=$5 dir=$6
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$dir" && mkdir -p "$dir" && cd "$dir" || exit 1
. "$here/start.sh"
start_tixa "$tixa" "$bios" "$exe"

coproc GDB { "$gdb" -nx --interpreter=mi2 2>&1; }
failed=0
# send COMMAND PATTERN: sends a command and reads the records (into mi.log)
# until one matches the shell pattern, for at most a minute between two
send() {
  echo "$1" >&"${GDB[1]}"
  echo "(sent) $1" >>mi.log
  local line
  while IFS= read -r -t 60 line <&"${GDB[0]}"; do
    echo "$line" >>mi.log
    # shellcheck disable=SC2254
    case "$line" in $2) return 0 ;; esac
  done
  echo "no record like $2 after $1"; failed=1
  return 1
}

send "-gdb-set remotetimeout 60" '^done*' &&
  send "-gdb-set mi-async on" '^done*' &&
  send "-file-exec-and-symbols $elf" '^done*' &&
  send "-target-select remote 127.0.0.1:$port" '^connected*' &&
  send "-break-insert main" '^done*' &&
  send "-exec-continue" '\*stopped,reason="breakpoint-hit"*' &&
  send "-break-delete" '^done*' &&
  send "-data-evaluate-expression \"hold = 1\"" '^done,value="1"*' &&
  send "-exec-continue" '\*running*' &&
  send "-exec-interrupt" '\*stopped,reason="signal-received",signal-name="SIGINT"*func="main"*' &&
  send "-data-evaluate-expression \"hold = 0\"" '^done,value="0"*' &&
  send "-target-detach" '^done*'
echo "-gdb-exit" >&"${GDB[1]}"
wait_tixa
if [ $failed -ne 0 ]; then
  echo "--- the debugger's records:"; cat mi.log
fi
if ! grep -qx "origin 3 5" tixa.out || [ $status -ne 0 ]; then
  echo "tixa ended with status $status; its output and messages:"; cat tixa.out tixa.err; failed=1
fi
exit $failed
