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
# Absolute paths: some targets work in a folder of their own.
seeds=$PWD/fuzz/corpus/$target
work=$PWD/$build/corpus/$target
mkdir -p "$work"
args=("$work")
[ -d "$seeds" ] && args+=("$seeds")
# Stop at the first finding of either sanitizer, with its stack.
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
# The queue-size control lets an application ask the driver for up to 4 GB
# of pool, as the serial model allows (a real pool refuses what it cannot
# give); above libFuzzer's default allocation limit, so that target gets more.
extra=()
[ "$target" = vcom_fuzz ] && extra+=(-malloc_limit_mb=4200)
exec "$build/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$PWD/$build/" "${extra[@]}" "${args[@]}"
