#!/usr/bin/env bash
# The content hash's speed beside a plain copy: natively in an optimised build without sanitizers,
# then the Windows program under Wine, beside Windows' own SHA-256 (CNG) with its digests checked
# against ours. Prints the figures; exits with 1 when a digest differs; not a test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-deps.sh
native=build/native-bench-hash
cmake -S . -B "$native" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DSANITIZE=OFF -DBUILD_FUZZERS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$native" -j2 --target hash_bench
echo "== native"
"$native/bench/hash/hash_bench"

cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
cmake --build build/win -j2 --target hash_bench
bed=build/win/winebed
tests/winebed/winebed.sh "$bed" setup
trap 'tests/winebed/winebed.sh "$bed" teardown' EXIT
echo "== Windows, under Wine"
tests/winebed/winebed.sh "$bed" run wine build/win/bench/hash/hash_bench.exe
