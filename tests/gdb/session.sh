#!/usr/bin/env bash
# session.sh GDB TIXA BIOS EXE ELF SOURCE DIR: runs the program EXE under
# tixa --gdb=0 and the debugger GDB in batch mode on session.gdb against it
# (with @STOP_LINE@ the line of SOURCE marked "the debugger's stop"), in DIR.
# Passes when the debugger's "> " lines are session.expected, and the
# program, detached, ends with status 0 and prints what it prints alone,
# with the value the debugger wrote into it.
set -u
gdb=$1 tixa=$2 bios=$3 exe=$4 elf=$5 source=$6 dir=$7
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$dir" && mkdir -p "$dir" && cd "$dir" || exit 1

. "$here/start.sh"
start_tixa "$tixa" "$bios" "$exe"

line=$(grep -n "the debugger's stop" "$source" | cut -d: -f1)
sed "s/@STOP_LINE@/$line/" "$here/session.gdb" >session.gdb
# the debugger's messages apart from its printed lines; a loaded machine
# (the sanitizers, the whole suite at once) may answer slowly
"$gdb" --batch -nx -ex "set remotetimeout 60" -ex "file $elf" -ex "target remote 127.0.0.1:$port" \
  -x session.gdb >gdb.out 2>gdb.err
wait_tixa

failed=0
grep '^> ' gdb.out >gdb.lines
if ! diff -u "$here/session.expected" gdb.lines; then
  echo "--- the debugger's output:"; cat gdb.out; echo "--- its messages:"; cat gdb.err; failed=1
fi
printf 'scale 165\ncountdown 5\nevent 1\norigin 7 5\nExit System Call received...Bye!\n' >want.out
if ! tail -n +3 tixa.out | diff -u want.out -; then
  echo "--- tixa's standard output after the loader's lines differs (above); its standard error:"
  cat tixa.err; failed=1
fi
if [ $status -ne 0 ]; then
  echo "tixa ended with status $status"; cat tixa.err; failed=1
fi
exit $failed
