#!/usr/bin/env bash
# Installs what is missing, builds everything with the sanitizers and runs
# every test. A second run rebuilds incrementally.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
build=build/test
# Benchmarks are built here too (so they keep compiling) but never run by
# ctest; measure them from a Release tree (see README).
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSQ5_SANITIZE=ON
cmake --build "$build" --parallel "$(nproc)"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
