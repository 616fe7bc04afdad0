#!/usr/bin/env bash
# faults.sh GDB TIXA BIOS EXE ELF SOURCE DIR: runs faults.c's program EXE
# under tixa --gdb=0 and the debugger GDB in batch mode on faults.gdb, in
# DIR. Passes when GDB saw the watchpoint's hit by DMA, the SIGSEGV at the
# line of SOURCE marked "the bad read in C" with the wild address in a
# register, and the program's end by that signal, and tixa ended as without
# a debugger: status 3, the error said once, the crash report at that line.
set -u
gdb=$1 tixa=$2 bios=$3 exe=$4 elf=$5 source=$6 dir=$7
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$dir" && mkdir -p "$dir" && cd "$dir" || exit 1

. "$here/start.sh"
start_tixa "$tixa" "$bios" "$exe"

line=$(grep -n "the bad read in C" "$source" | cut -d: -f1)
"$gdb" --batch -nx -ex "set remotetimeout 60" -ex "file $elf" -ex "target remote 127.0.0.1:$port" \
  -x "$here/faults.gdb" >gdb.out 2>gdb.err
wait_tixa

failed=0
fail() { echo "FAILED: $*"; failed=1; }
grep '^> ' gdb.out >gdb.lines
printf '> ot[1] 1\n> wild 70000000\n' | diff -u - gdb.lines || fail "the debugger's printed lines (above)"
grep -q '^Hardware watchpoint 2: ot\[1\]' gdb.out && grep -q '^New value = ' gdb.out ||
  fail "no watchpoint hit for the DMA's write"
grep -q '^Program received signal SIGSEGV, Segmentation fault\.' gdb.out || fail "no SIGSEGV"
grep -Eq "^Line $line of \".*faults\.c\"" gdb.out || fail "the SIGSEGV is not at faults.c:$line"
grep -Eq '^=> 0x[0-9a-f]+ <main\+[0-9]+>:[[:space:]]+lw' gdb.out || fail "the stop is not at a load in main"
grep -Eq '^ *R[0-9]+ .*70000000' gdb.out || fail "no register holds the wild address"
grep -q '^Program terminated with signal SIGSEGV, Segmentation fault\.' gdb.out ||
  fail "the program did not end by the signal"
[ "$(grep -c 'Error in reading memory' tixa.out)" -eq 1 ] || fail "the error is not said once"
[ $status -eq 3 ] || fail "tixa ended with status $status, expected 3"
grep -q "faults\.c:$line" tixa.err || fail "the crash report does not name faults.c:$line"
if [ $failed -ne 0 ]; then
  echo "--- the debugger's output:"; cat gdb.out; echo "--- its messages:"; cat gdb.err
  echo "--- tixa's output:"; cat tixa.out; echo "--- tixa's standard error:"; cat tixa.err
fi
exit $failed
