#!/usr/bin/env bash
# Installs what is missing, builds everything with the sanitizers and runs
# every test. A second run rebuilds incrementally.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
build=build/test
# A tree this script makes is set up for a whole build and run (see
# DESIGN.md, "Build and CI time"): compiled with clang where it is installed
# (scripts/install-deps.sh installs it), which takes about 60% of GCC's CPU
# time for the sanitizer build, and each test program as one batch. A tree
# configured before keeps its settings; CC and CXX in the environment
# choose another compiler.
fresh=()
if [ ! -f "$build/CMakeCache.txt" ]; then
  fresh=(-DSQ5_TEST_UNITY_BATCH_SIZE=64)
  if [ -z "${CXX:-}" ] && [ -z "${CC:-}" ] && command -v clang >/dev/null && command -v clang++ >/dev/null; then
    export CC=clang CXX=clang++
  fi
fi
# Benchmarks are built here too (so they keep compiling) but never run by
# ctest; measure them from a Release tree (see README).
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSQ5_SANITIZE=ON "${fresh[@]}"
cmake --build "$build" --parallel "$(nproc)"
cd "$build"
# One test more than there are cores: some tests spend most of their time
# waiting on a pseudo-terminal's peer, an X server or a child program, and
# another test uses the core meanwhile.
ctest --output-on-failure --parallel "$(( $(nproc) + 1 ))" --timeout 600 "$@"
