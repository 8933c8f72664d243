#!/usr/bin/env bash
# scripts/fuzz.sh TARGET SECONDS: builds the libFuzzer targets with clang and
# runs one of them for the given time on its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: scripts/fuzz.sh TARGET SECONDS}
seconds=${2:-60}
scripts/install-deps.sh
build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSQ5_FUZZ=ON -DSQ5_GUI=OFF -DSQ5_TESTS=OFF -DSQ5_BENCH=OFF > /dev/null
cmake --build "$build" --parallel "$(nproc)" --target "$target"
seeds=fuzz/corpus/$target
work=$build/corpus/$target
mkdir -p "$work"
args=("$work")
[ -d "$seeds" ] && args+=("$seeds")
exec "$build/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 "${args[@]}"
