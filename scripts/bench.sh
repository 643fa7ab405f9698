#!/usr/bin/env bash
# Builds the Windows tree and prints the rule store's save/load figures, run under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-deps.sh
cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
cmake --build build/win --target rulestore_bench
bed=build/win/winebed
tests/winebed/winebed.sh "$bed" setup
trap 'tests/winebed/winebed.sh "$bed" teardown' EXIT
tests/winebed/winebed.sh "$bed" run wine build/win/bench/rulestore_bench.exe
