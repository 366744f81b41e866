#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the whole suite under Xvfb,
# the tests that do not draw once more under AddressSanitizer and UndefinedBehaviorSanitizer,
# and each fuzzer for a bounded number of runs.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
jobs=$(nproc)

export SDL_AUDIODRIVER=dummy
export SORVANTE_UNATTENDED=${SORVANTE_UNATTENDED:-window}

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSORVANTE_SANITIZE=ON -DSORVANTE_BENCHMARKS=OFF >/dev/null
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -LE gl

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSORVANTE_FUZZ=ON -DSORVANTE_BENCHMARKS=OFF >/dev/null
fuzzers=$(cmake --build build-fuzz --target help | sed -n 's/^\(fuzz_[a-z_]*\):.*/\1/p')
if [ -n "$fuzzers" ]; then
  # shellcheck disable=SC2086
  cmake --build build-fuzz -j "$jobs" --target $fuzzers
  for f in $fuzzers; do
    echo "== $f"
    mkdir -p "build-fuzz/corpus/$f"
    "build-fuzz/fuzz/$f" -runs="${FUZZ_RUNS:-200000}" -max_len=4096 "build-fuzz/corpus/$f" 2>&1 | tail -n 2
  done
fi
