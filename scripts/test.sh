#!/usr/bin/env bash
# Builds everything and runs every test: the Windows programs and their tests under Wine, and the
# platform-free core natively with short fuzzing runs.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-deps.sh

jobs=$(nproc)
cmake -S . -B build/native -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build/native -j "$jobs"
ctest --test-dir build/native --output-on-failure

cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
cmake --build build/win -j "$jobs"
ctest --test-dir build/win --output-on-failure
