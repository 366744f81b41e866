#!/usr/bin/env bash
# Configures build/, the build that ./test.sh tests and ./play.sh plays, the one way both take,
# so that one run after the other rebuilds nothing. Line tables are all the debug information a
# failure's report reads; benchmarks are run by neither, so not built.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
  -DSORVANTE_BENCHMARKS=OFF >/dev/null
