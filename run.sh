#!/usr/bin/env bash
# Installs what is missing, builds SQ-5 and starts it; arguments are passed
# on (a pattern or machine-data file to open).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSQ5_TESTS=OFF > /dev/null
cmake --build build/release --parallel "$(nproc)"
exec build/release/bin/SQ-5 "$@"
