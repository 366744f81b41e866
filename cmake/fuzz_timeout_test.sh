#!/usr/bin/env bash
# fuzz_timeout_test.sh FUZZER SEED_FOLDER...: a fuzzer that draws reports an input that runs
# past its timeout. The driver draws each input it can for SORVANTE_FUZZ_SLOW_SECONDS at least;
# the fuzzer, run from the seeds on a virtual X server of its own with a short -timeout, must
# stop at that input with libFuzzer's timeout report, long before the input would end. While it
# runs, every thread but the fuzzing one must block the timer's signal (SIGALRM), since the
# fuzzer passes over a signal that another thread takes.
set -euo pipefail
fuzzer=$1
shift
program=$(readlink -f "$fuzzer")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/fuzz-timeout.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus" "$work/artifacts"
for seeds in "$@"; do
  if [ -d "$seeds" ]; then cp -R "$seeds/." "$work/corpus/"; fi
done
if [ -z "$(ls -A "$work/corpus")" ]; then
  echo "no seeds in $*"
  exit 1
fi

slow=120
timeout=2
start=$SECONDS
SORVANTE_FUZZ_SLOW_SECONDS=$slow SORVANTE_REQUIRE_DISPLAY=1 ASAN_OPTIONS=detect_leaks=0 \
  "$here/../tools/with-xvfb.sh" "$fuzzer" -runs=1 -rss_limit_mb=2048 -timeout=$timeout \
  -close_fd_mask=3 -artifact_prefix="$work/artifacts/" "$work/corpus" >"$work/log" 2>&1 &
runner=$!

# The signal masks, once the fuzzer runs its seeds (its memory watch is started by then).
failures=0
others=0
pid=""
for _ in $(seq 1 600); do
  if grep -q "INFO: seed corpus" "$work/log" 2>/dev/null; then
    # The fuzzer itself, not the shell that runs its X server.
    for p in $(pgrep -f -- "-artifact_prefix=$work/artifacts/" || true); do
      if [ "$(readlink -f "/proc/$p/exe" 2>/dev/null || true)" = "$program" ]; then pid=$p; fi
    done
    break
  fi
  if ! kill -0 "$runner" 2>/dev/null; then break; fi
  sleep 0.1
done
if [ -n "$pid" ]; then
  for task in /proc/"$pid"/task/*; do
    tid=${task##*/}
    [ "$tid" = "$pid" ] && continue
    blocked=$(sed -n 's/^SigBlk:[[:space:]]*//p' "$task/status" 2>/dev/null || true)
    [ -n "$blocked" ] || continue  # the thread has ended
    others=$((others + 1))
    # SIGALRM is signal 14: bit 13 of the mask.
    if (((0x$blocked >> 13 & 1) == 0)); then
      echo "thread $tid ($(cat "$task/comm" 2>/dev/null || true)) takes SIGALRM: SigBlk $blocked"
      failures=$((failures + 1))
    fi
  done
  if [ "$others" -eq 0 ]; then
    echo "the fuzzer runs no thread beside the fuzzing one; nothing was checked"
    failures=$((failures + 1))
  fi
else
  echo "the fuzzer never ran its seeds"
  failures=$((failures + 1))
fi

status=0
wait "$runner" || status=$?
took=$((SECONDS - start))
if [ "$status" -eq 0 ] || ! grep -q "ERROR: libFuzzer: timeout after" "$work/log"; then
  echo "no timeout reported (exit status $status, $took s)"
  failures=$((failures + 1))
elif [ "$took" -ge $((slow / 2)) ]; then
  echo "the timeout came after $took s, not soon after ${timeout} s"
  failures=$((failures + 1))
fi
if [ "$failures" -gt 0 ]; then
  echo "--- the fuzzer's log"
  tail -n 40 "$work/log"
  exit 1
fi
echo "timeout reported after $took s; $others other threads block SIGALRM"
