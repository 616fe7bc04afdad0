#!/bin/bash
# Runs tixa on one case in a fresh directory and compares its standard output
# byte for byte with an expected file.
#
# usage: run.sh [-f FILE]... [-b SECONDS] [-s STATUS] TIXA BIOS EXPECTED [TIXA-ARGS...]
#   BIOS      firmware image, copied in as "bios"; "-" for none
#   -f FILE   also copy FILE into the directory (files a load script names)
#   -b SECS   bounded run, for programs that never exit: tixa gets SIGTERM
#             after SECS seconds and must still exit with status 0
#   -s STATUS the exit status the run must end with (default 0)
# TIXA-ARGS that name existing files are copied in and passed by base name.
# A time-out or another status fails.
set -u

repro="$(printf '%q ' "$0" "$@")"
usage() { echo "usage: $0 [-f FILE]... [-b SECONDS] [-s STATUS] TIXA BIOS EXPECTED [ARGS...]" >&2; exit 2; }

extra=()
bound=
status=0
while getopts f:b:s: opt; do
  case $opt in
    f) extra+=("$OPTARG") ;;
    b) bound=$OPTARG ;;
    s) status=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 3 ] || usage
tixa=$1 bios=$2 expected=$3
shift 3

top=$(mktemp -d "${TMPDIR:-/tmp}/tixa-guest.XXXXXX") || exit 2
dir=$top/run
mkdir "$dir"
[ "$bios" = - ] || cp "$bios" "$dir/bios" || exit 2
for f in ${extra[@]+"${extra[@]}"}; do cp "$f" "$dir/" || exit 2; done
args=()
for a in "$@"; do
  if [[ $a != -* && -f $a ]]; then
    cp "$a" "$dir/" || exit 2
    args+=("$(basename "$a")")
  else
    args+=("$a")
  fi
done

if [ -n "$bound" ]; then
  (cd "$dir" && exec timeout --preserve-status -k 10 -s TERM "$bound" "$tixa" ${args[@]+"${args[@]}"}) \
    >"$top/stdout" 2>"$top/stderr"
  rc=$?
else
  (cd "$dir" && exec timeout -k 10 20 "$tixa" ${args[@]+"${args[@]}"}) >"$top/stdout" 2>"$top/stderr"
  rc=$?
fi

fail=
if [ $rc -eq 124 ]; then
  fail="timed out after 20 s (expected the program to end by itself)"
elif [ $rc -ne "$status" ]; then
  fail="exit status $rc, expected $status"
fi
if ! cmp -s "$expected" "$top/stdout"; then
  fail="${fail:+$fail; }standard output differs from $expected"
fi

if [ -z "$fail" ]; then
  rm -rf "$top"
  exit 0
fi

echo "FAILED: $fail"
echo "--- diff of the standard output"
diff -u --text --label expected --label got "$expected" "$top/stdout" | head -n 200
echo "--- expected (cat -A, first 40 lines)"
head -n 40 "$expected" | cat -A
echo "--- got (cat -A, first 40 lines)"
head -n 40 "$top/stdout" | cat -A
if [ -s "$top/stderr" ]; then
  echo "--- standard error"
  head -c 20000 "$top/stderr"
fi
echo "--- kept in $top"
echo "reproduce: $repro"
echo "      or: cd $dir && $(printf '%q ' "$tixa" ${args[@]+"${args[@]}"})"
exit 1
