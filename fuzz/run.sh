#!/bin/bash
# Runs every fuzz harness for SECONDS on a copy of its seed corpus and fails
# on the first finding (crash, sanitizer report, timeout, out of memory).
#
# usage: fuzz/run.sh HARNESS_DIR SECONDS [JOBS]
#   HARNESS_DIR  where fuzz_files, fuzz_guest and fuzz_gpu were built
#                (build-fuzz/fuzz, from -DTIXA_FUZZ=ON)
#   SECONDS      how long each harness runs
#   JOBS         parallel fuzzing processes per harness (libFuzzer -fork), default 1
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
  fork=()
  [ "$jobs" -gt 1 ] && fork=(-fork="$jobs")
  log=$work/$h.log
  # shellcheck disable=SC2086  # FUZZ_FLAGS: separate options
  "$bin/$h" "$corpus" "${dict[@]}" "${fork[@]}" -max_total_time="$seconds" -timeout=10 -detect_leaks=0 \
    -rss_limit_mb=2048 -max_len="${max_len[$h]}" -print_final_stats=1 \
    -artifact_prefix="$work/$h-" ${FUZZ_FLAGS:-} >"$log" 2>&1
  rc=$?
  last=$(grep -E '^#[0-9]+' "$log" | tail -1)
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')
  [ -n "$runs" ] || runs=$(echo "$last" | sed -n 's/^#\([0-9]*\).*/\1/p')  # -fork prints no final stats
  echo "$h: exit $rc, ${runs:-?} runs; ${last:-no stats}"
  found=$(ls "$work/$h"-* 2>/dev/null)
  if [ $rc -ne 0 ] || [ -n "$found" ]; then
    status=1
    mkdir -p "$findings/$h"
    cp "$log" "$findings/$h/"
    for f in $found; do
      cp "$f" "$findings/$h/"
      echo "  finding: $findings/$h/$(basename "$f")"
      echo "  reproduce: $bin/$h $findings/$h/$(basename "$f")"
    done
    grep -E 'ERROR|SUMMARY|runtime error' "$log" | head -5 | sed 's/^/  /'
    echo "  log: $findings/$h/$h.log"
  fi
done
exit $status
