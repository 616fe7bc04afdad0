#!/bin/bash
# Runs every fuzz harness for SECONDS on a copy of its seed corpus; fails when
# one finds something (crash, sanitizer report, timeout, out of memory).
#
# usage: fuzz/run.sh HARNESS_DIR SECONDS [JOBS]
#   HARNESS_DIR  where fuzz_files, fuzz_guest and fuzz_gpu were built
#                (build-fuzz/fuzz, from -DTIXA_FUZZ=ON)
#   SECONDS      how long each harness runs
#   JOBS         fuzzing processes per harness, sharing its corpus (-jobs), default 1
# Extra libFuzzer options may be given in FUZZ_FLAGS. A finding is kept under
# ${FUZZ_FINDINGS:-fuzz-findings} with the command that reproduces it.
set -u
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
bin=$(cd "$1" && pwd) || exit 2
seconds=$2 jobs=${3:-1}
here=$(cd "$(dirname "$0")" && pwd)
findings=$(mkdir -p "${FUZZ_FINDINGS:-fuzz-findings}" && cd "${FUZZ_FINDINGS:-fuzz-findings}" && pwd) || exit 2
work=$(mktemp -d "${TMPDIR:-/tmp}/tixa-fuzz-run-XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT

# the GL library keeps what it allocates for the context until exit
export LSAN_OPTIONS=suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}
export UBSAN_OPTIONS=print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}

declare -A max_len=([fuzz_files]=16384 [fuzz_guest]=16384 [fuzz_gpu]=4096)
status=0
for h in fuzz_files fuzz_guest fuzz_gpu; do
  if [ ! -x "$bin/$h" ]; then
    echo "fuzz: $bin/$h not built (configure with -DTIXA_FUZZ=ON)" >&2
    status=1
    continue
  fi
  corpus=$work/$h
  cp -r "$here/corpus/$h" "$corpus"
  dict=()
  [ -f "$here/$h.dict" ] && dict=(-dict="$here/$h.dict")
  # one process, or JOBS processes sharing the corpus, each with its own log
  logs=$work/$h-logs
  mkdir -p "$logs"
  par=()
  [ "$jobs" -gt 1 ] && par=(-jobs="$jobs" -workers="$jobs")
  # shellcheck disable=SC2086  # FUZZ_FLAGS: separate options
  (cd "$logs" && "$bin/$h" "$corpus" "${dict[@]}" "${par[@]}" -max_total_time="$seconds" -timeout=10 \
    -detect_leaks=0 -rss_limit_mb=2048 -max_len="${max_len[$h]}" -print_final_stats=1 \
    -artifact_prefix="$work/$h-" ${FUZZ_FLAGS:-} >"$logs/main.log" 2>&1)
  rc=$?
  runs=0 stopped=0
  for l in "$logs"/main.log "$logs"/fuzz-*.log; do
    [ -f "$l" ] || continue
    n=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$l" | tail -1 | grep -o '[0-9]*$')
    runs=$((runs + ${n:-0}))
    n=$(sed -n 's/^fuzz: \([0-9]*\) inputs stopped.*/\1/p' "$l" | tail -1)
    stopped=$((stopped + ${n:-0}))
  done
  first=$logs/main.log
  [ -f "$logs/fuzz-0.log" ] && first=$logs/fuzz-0.log
  last=$(grep -E '^#[0-9]+' "$first" | tail -1)
  echo "$h: exit $rc, $runs runs ($stopped stopped after 2 s); ${last:-no stats}"
  found=$(ls "$work/$h"-[a-z]*-* 2>/dev/null)
  if [ $rc -ne 0 ] || [ -n "$found" ] || grep -qsE '^==[0-9]+== ?ERROR' "$logs"/*.log; then
    status=1
    mkdir -p "$findings/$h"
    cp "$logs"/*.log "$findings/$h/"
    for f in $found; do
      cp "$f" "$findings/$h/"
      echo "  finding: $findings/$h/$(basename "$f")"
      echo "  reproduce: $bin/$h $findings/$h/$(basename "$f")"
    done
    grep -hE 'ERROR|SUMMARY|runtime error' "$logs"/*.log | head -5 | sed 's/^/  /'
    echo "  logs: $findings/$h/"
  fi
done
exit $status
