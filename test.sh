#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the whole suite under Xvfb, the tests
# that do not draw once more under AddressSanitizer and UndefinedBehaviorSanitizer, and each
# fuzzer for a bounded number of runs from its seeds. The second pass is one clang build that
# serves both the sanitized tests and the fuzzers. Each pass builds only what it runs, and a
# compiler cache outside the checkout serves every pass and every clone.
#
# Fuzzers: every fuzz_* target of that build (sorvante_add_fuzzer) runs with the flags of
# build-sanitize/fuzz/<name>.options (its run count, its limits); FUZZ_RUNS, when set, overrides
# every count. A target marked build-sanitize/fuzz/<name>.display draws: it runs under an Xvfb of
# its own and must find it.
# Its corpus starts from the seeds in tests/<folder>/corpus/<name>/ (kept in the source tree)
# and build-sanitize/fuzz/seeds/<name>/ (made at build time, sorvante_add_fuzz_seeds), copied into
# build-sanitize/corpus/<name>/ so that no run writes to either.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
jobs=$(nproc)
# The time limit of every test that has none of its own (sorvante_test_time_limit), in seconds,
# in both passes: one that hangs fails on its own instead of holding the run. Over three times
# the longest run of any such test on a busy machine (tests/README.md).
time_limit=300

export SDL_AUDIODRIVER=dummy
export SORVANTE_UNATTENDED=${SORVANTE_UNATTENDED:-window}
# The cache (ccache's own folder, outside the checkout) hits across clones and build folders:
# paths below the checkout are hashed relative to it.
export CCACHE_BASEDIR=$PWD
export CCACHE_NOHASHDIR=1

# Wall and CPU time per pass; the CPU time is that of every finished child of this shell.
# Printed when the script ends, also when a pass fails (set -e ends it there).
timings=()
pass=""  # the pass under way
pass_start=0
pass_cpu_start=0
cpu_ticks() {
  local stat
  stat=$(</proc/$$/stat)
  stat=${stat##*) }
  local fields
  read -r -a fields <<<"$stat"
  # The children's user and system time, in clock ticks.
  echo $((fields[13] + fields[14]))
}
begin_pass() {
  echo "== $1"
  pass=$1
  pass_start=$SECONDS
  pass_cpu_start=$(cpu_ticks)
}
end_pass() {
  local cpu=$((($(cpu_ticks) - pass_cpu_start) / $(getconf CLK_TCK)))
  timings+=("$1: $((SECONDS - pass_start)) s, $cpu s of CPU")
  pass=""
}
print_timings() {
  if [ -n "$pass" ]; then end_pass "$pass (failed)"; fi
  if [ ${#timings[@]} -gt 0 ]; then
    echo "== time per pass"
    printf '%s\n' "${timings[@]}"
  fi
}
trap print_timings EXIT

# Everything, drawing tests included; a drawing test that finds no X server fails here
# instead of skipping, since the run provides one. build/ is configured as ./play.sh configures
# it.
begin_pass "build and test"
tools/configure-build.sh
cmake --build build -j "$jobs"
SORVANTE_REQUIRE_DISPLAY=1 tools/with-xvfb.sh \
  ctest --test-dir build --output-on-failure -j "$jobs" --timeout "$time_limit"
end_pass "build and test"

# The tests that do not draw, and the fuzzers, from one build instrumented for both: address
# and undefined-behaviour sanitizers and the fuzzers' coverage (which the tests do not mind).
# Light optimisation keeps the instrumented runs quick; line tables name the lines of a report.
begin_pass "sanitizers and fuzzers"
CC=clang CXX=clang++ cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" \
  -DSORVANTE_SANITIZE=ON -DSORVANTE_FUZZ=ON -DSORVANTE_BENCHMARKS=OFF >/dev/null
# The target list is read whole before it is searched, and a build that cannot list its
# targets stops the run instead of leaving no fuzzer to run.
targets=$(cmake --build build-sanitize --target help)
fuzzers=()
for f in $(sed -n 's/^\(fuzz_[a-z0-9_]*\):.*/\1/p' <<<"$targets"); do
  # Only the programs: their seed targets share the prefix.
  if [ -f "build-sanitize/fuzz/$f.options" ]; then fuzzers+=("$f"); fi
done
cmake --build build-sanitize -j "$jobs" --target sorvante_tests_without_gl "${fuzzers[@]}"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -LE gl --timeout "$time_limit"
# One fuzzer a core at a time; each prints its summary, or the end of its log, when done.
run_fuzzer() {
  local f=$1
  local corpus="build-sanitize/corpus/$f"
  local artifacts="build-sanitize/artifacts/$f"
  local log="build-sanitize/$f.log"
  rm -rf "$corpus"
  mkdir -p "$corpus" "$artifacts"
  for seeds in tests/*/corpus/"$f" "build-sanitize/fuzz/seeds/$f"; do
    if [ -d "$seeds" ]; then cp -R "$seeds/." "$corpus/"; fi
  done
  local options
  options=$(cat "build-sanitize/fuzz/$f.options")
  local display=()
  if [ -f "build-sanitize/fuzz/$f.display" ]; then
    display=(env SORVANTE_REQUIRE_DISPLAY=1 tools/with-xvfb.sh)
  fi
  # The target's own output (a refused document's message box) is closed off; libFuzzer and
  # the sanitizers still report. Findings land in the build folder, not the checkout.
  # shellcheck disable=SC2086
  if "${display[@]}" "build-sanitize/fuzz/$f" -runs=200000 -timeout=60 $options \
      ${FUZZ_RUNS:+-runs=$FUZZ_RUNS} -close_fd_mask=3 -artifact_prefix="$artifacts/" "$corpus" \
      >"$log" 2>&1; then
    # libFuzzer's summary, also when a report of suppressed leaks follows it.
    echo "== $f: $(grep -E '^Done [0-9]+ runs' "$log" | tail -n 1 || tail -n 1 "$log")"
    return 0
  fi
  echo "== $f FAILED; its log is $log, the input that failed is in $artifacts/"
  tail -n 80 "$log"
  return 1
}
if [ ${#fuzzers[@]} -gt 0 ]; then
  failures=0
  running=0
  for f in "${fuzzers[@]}"; do
    run_fuzzer "$f" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
      wait -n || failures=$((failures + 1))
      running=$((running - 1))
    fi
  done
  while [ "$running" -gt 0 ]; do
    wait -n || failures=$((failures + 1))
    running=$((running - 1))
  done
  if [ "$failures" -gt 0 ]; then
    echo "$failures fuzzer(s) failed"
    exit 1
  fi
fi
end_pass "sanitizers and fuzzers"
