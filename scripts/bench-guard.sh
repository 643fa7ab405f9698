#!/usr/bin/env bash
# The guard's speed and cost on a generated site of 10,000 files (about 555 MB) on the test bed's
# d:, run as the Windows program under Wine. The site is generated once into the bed's volume and
# reused. Prints the figures beside their targets; not a test. Takes about three minutes.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-deps.sh
cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
cmake --build build/win -j2 --target guard_bench
bed=build/win/winebed
tests/winebed/winebed.sh "$bed" setup
trap 'tests/winebed/winebed.sh "$bed" teardown' EXIT
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) before the run; $(wine --version 2>/dev/null)"
tests/winebed/winebed.sh "$bed" run wine build/win/bench/guard/guard_bench.exe
