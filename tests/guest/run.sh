#!/bin/bash
# Runs tixa on one case in a fresh directory and compares its standard output
# byte for byte with an expected file.
#
# usage: run.sh [-f FILE]... [-b SECONDS] [-s STATUS] [-e STDERR] [-a INSTALLED]
#               TIXA BIOS EXPECTED [TIXA-ARGS...]
#   BIOS      firmware image, copied in as "bios"; "-" for none
#   -f FILE   also copy FILE into the directory (files a load script names)
#   -b SECS   bounded run, for programs that never exit: tixa gets SIGTERM
#             after SECS seconds and must still exit with status 0
#   -s STATUS the exit status the run must end with (default 0)
#   -e FILE   standard error must be FILE byte for byte (by default it is
#             not looked at)
#   -a INSTALLED  run a copy of TIXA from a directory of its own, with no
#             firmware beside it; when INSTALLED (our installed firmware)
#             exists, tixa would find it: the case is skipped (status 77)
# TIXA-ARGS that name existing files are copied in and passed by base name.
# A time-out or another status fails.
set -u

repro="$(printf '%q ' "$0" "$@")"
usage() {
  echo "usage: $0 [-f FILE]... [-b SECONDS] [-s STATUS] [-e STDERR] [-a INSTALLED] TIXA BIOS EXPECTED [ARGS...]" >&2
  exit 2
}

extra=()
bound=
status=0
expected_err=
installed=
while getopts f:b:s:e:a: opt; do
  case $opt in
    f) extra+=("$OPTARG") ;;
    b) bound=$OPTARG ;;
    s) status=$OPTARG ;;
    e) expected_err=$OPTARG ;;
    a) installed=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 3 ] || usage
tixa=$1 bios=$2 expected=$3
shift 3

if [ -n "$installed" ] && [ -e "$installed" ]; then
  echo "skipped: $installed exists, and tixa would take that firmware"
  exit 77
fi

top=$(mktemp -d "${TMPDIR:-/tmp}/tixa-guest.XXXXXX") || exit 2
dir=$top/run
mkdir "$dir"
if [ -n "$installed" ]; then
  mkdir "$top/bin" && cp "$tixa" "$top/bin/tixa" || exit 2
  tixa=$top/bin/tixa
fi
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
if [ -n "$expected_err" ] && ! cmp -s "$expected_err" "$top/stderr"; then
  fail="${fail:+$fail; }standard error differs from $expected_err"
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
if [ -n "$expected_err" ]; then
  echo "--- diff of the standard error"
  diff -u --text --label expected --label got "$expected_err" "$top/stderr" | head -n 200
elif [ -s "$top/stderr" ]; then
  echo "--- standard error"
  head -c 20000 "$top/stderr"
fi
echo "--- kept in $top"
echo "reproduce: $repro"
echo "      or: cd $dir && $(printf '%q ' "$tixa" ${args[@]+"${args[@]}"})"
exit 1
