#!/usr/bin/env bash
# The guard's speed and cost on a generated site of 10,000 files (about 556 MB) on the test bed's
# d:, run as the Windows program under Wine. The site is generated once into the bed's volume and
# reused. Prints the figures beside their targets; not a test. Takes about two and a half minutes.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-deps.sh
cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
cmake --build build/win -j2 --target guard_bench
bed=build/win/winebed
tests/winebed/winebed.sh "$bed" setup
trap 'tests/winebed/winebed.sh "$bed" teardown' EXIT

# Under Wine part of what Windows does in the kernel is done by the bed's wineserver: its CPU time
# over the run is printed beside the figures (clock ticks of utime + stime).
prefix=$(cd "$bed/prefix" && pwd)
server_ticks() {
  local pid
  for pid in $(pgrep -x 'wineserver(64)?' || true); do
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$prefix"; then
      awk '{print $14 + $15}' "/proc/$pid/stat"
      return
    fi
  done
  echo 0
}
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) before the run; $(wine --version 2>/dev/null)"
seconds() { awk -v t="$1" -v hz="$(getconf CLK_TCK)" 'BEGIN {printf "%.2f", t / hz}'; }
before=$(server_ticks)
idle_from=0 idle_to=0 status=1
# The idle minute lies between the lines of figures 7 and 8.
while IFS= read -r line; do
  case "$line" in
    "7 "*) idle_from=$(server_ticks) ;;
    "8 "*) idle_to=$(server_ticks) ;;
    "bench exit "*) status=${line#bench exit }; continue ;;
  esac
  # The guard's own words (a failure's reason) come in code page 936; each line as it comes, for
  # the idle minute's marks.
  printf '%s\n' "${line%$'\r'}" | iconv -f GBK -t UTF-8 -c
done < <(status=0; tests/winebed/winebed.sh "$bed" run wine build/win/bench/guard/guard_bench.exe || status=$?
         echo "bench exit $status")
after=$(server_ticks)
echo "the bed's wineserver: $(seconds $((after - before))) s of CPU over the run, $(seconds $((idle_to - idle_from))) s in the idle minute"
echo "load average after the run: $(cut -d' ' -f1-3 /proc/loadavg)"
exit "$status"
