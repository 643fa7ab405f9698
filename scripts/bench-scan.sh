#!/usr/bin/env bash
# The keyword scan benchmark: kwscan, YARA and grep over the same warm web root of about 275 MB with
# planted web shells (generated once into the build tree, then reused), and kwscan with the web-shell
# detector beside its keywords, with the detector's share of the time. Prints the figures; not a test.
# The detector's false alarms and its speed on Debian's applications: scripts/eval-detector.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-deps.sh
if ! command -v yara >/dev/null; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq yara </dev/null
fi

build=build/native-release
cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DBUILD_FUZZERS=OFF -DSANITIZE=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target kwscan make_scan_bench

work=$build/bench-scan
root=$work/webroot
keywords=bench/scan/keywords.txt
# The stamp names the generator's version: bump it when make_scan_bench makes another web root.
stamp=$work/complete-v1
if [ ! -f "$stamp" ]; then
  rm -rf "$root"
  mkdir -p "$work"
  "$build/bench/scan/make_scan_bench" webroot "$work"
  touch "$stamp"
fi
"$build/bench/scan/make_scan_bench" rules "$keywords" "$work"

bytes=$(find "$root" -type f -printf '%s\n' | awk '{s += $1} END {print s}')
files=$(find "$root" -type f | wc -l)
megabytes=$(awk -v b="$bytes" 'BEGIN {printf "%.1f", b / 1048576}')
keyword_count=$(grep -cv -e '^#' -e '^[[:space:]]*$' "$keywords")
echo "web root: $files files, $megabytes MB; $keyword_count keywords"

# Warm: every file in the page cache before any tool is timed.
find "$root" -type f -exec cat {} + >/dev/null

# Runs a command with its output to a file; prints the seconds it took. Exit 1 means "found".
timed() {
  local out=$1; shift
  local start end status=0
  start=$(date +%s.%N)
  "$@" >"$out" 2>"$out.err" || status=$?
  end=$(date +%s.%N)
  if [ "$status" -gt 1 ]; then
    echo "failed ($status): $*" >&2; cat "$out.err" >&2; exit 1
  fi
  awk -v s="$start" -v e="$end" 'BEGIN {printf "%.3f", e - s}'
}

# kwscan with --all-types: it reads every file, as YARA and grep do.
kwscan_s=$(timed "$work/kwscan.out" "$build/policy/kwscan" --keywords "$keywords" --all-types "$root")
kwscan2_s=$(timed "$work/kwscan2.out" "$build/policy/kwscan" --keywords "$keywords" --all-types --threads 2 "$root")
detector_s=$(timed "$work/kwscan-detector.out" "$build/policy/kwscan" --keywords "$keywords" --detector --all-types "$root")
yara_s=$(timed "$work/yara.out" yara -w -r -f -N -p 1 "$work/keywords.yar" "$root")
grep_s=$(timed "$work/grep.out" env LC_ALL=C grep -F -i -r -l -f "$work/grep-patterns.txt" "$root")

# The files each tool names, relative to the web root.
strip() { sed "s|^$root/||" | sort -u; }
cut -f1 "$work/kwscan.out" | strip >"$work/kwscan.files"
awk '{print $2}' "$work/yara.out" | strip >"$work/yara.files"
strip <"$work/grep.out" >"$work/grep.files"
sort -u "$work/planted.txt" >"$work/planted.sorted"

verdict=ok
check() {
  local tool=$1 mode=$2
  if [ "$mode" = exact ] && ! cmp -s "$work/planted.sorted" "$work/$tool.files"; then
    echo "$tool: does not name exactly the planted files:"; diff "$work/planted.sorted" "$work/$tool.files" || true
    verdict=FAILED
  elif [ -n "$(comm -23 "$work/planted.sorted" "$work/$tool.files")" ]; then
    echo "$tool: misses planted files:"; comm -23 "$work/planted.sorted" "$work/$tool.files"
    verdict=FAILED
  fi
}
check kwscan exact
check yara exact
check grep superset

rate() { awk -v b="$bytes" -v s="$1" 'BEGIN {printf "%.1f", b / 1048576 / s}'; }
planted=$(wc -l <"$work/planted.sorted")
same=$(cmp -s "$work/kwscan.out" "$work/kwscan2.out" && echo "same lines" || echo "OTHER LINES")
row() { printf '%-22s %8s s %9s MB/s   %s\n' "$1" "$2" "$(rate "$2")" "$3"; }
row kwscan "$kwscan_s" "files named: $(wc -l <"$work/kwscan.files") (planted: $planted)"
row "kwscan --threads 2" "$kwscan2_s" "$same"
row "kwscan --detector" "$detector_s" "$(awk -v k="$kwscan_s" -v d="$detector_s" 'BEGIN {printf "the detector'"'"'s share: %.0f%%", (d > k ? 100 * (d - k) / d : 0)}'); files it names beside the keywords: $(grep -c $'\tdetector ' "$work/kwscan-detector.out" || true)"
row "yara -p 1 (hex rules)" "$yara_s" "files named: $(wc -l <"$work/yara.files")"
row "grep -F -i -r -l" "$grep_s" "files named: $(wc -l <"$work/grep.files") (longest pieces: a prefilter)"
echo "kwscan summary: $(cat "$work/kwscan.out.err")"
awk -v k="$kwscan_s" -v d="$detector_s" -v y="$yara_s" -v g="$grep_s" 'BEGIN {
  printf "throughput kwscan / yara: %.1f (target: at least 2)\n", y / k
  printf "throughput kwscan --detector / yara: %.1f (target: at least 2)\n", y / d
  printf "time kwscan / grep:       %.2f (target: at most 2)\n", k / g
}'
echo "planted files found: $verdict"

# For information: the Windows build's scan of the same tree under Wine. The tree is the drive x:
# of a scratch prefix, whose rules (keywords, text types) qelFileMonRules imports first.
cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
cmake --build build/win -j2 --target qelFileMonRules >/dev/null
. scripts/lib/wine-env.sh
wine_env_for "$PWD/$work/wine/prefix" "$PWD/$work/wine/locale"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wine_env wineboot -i </dev/null >/dev/null 2>&1
  wine_prefix_null_graphics
fi
ln -sfn "$PWD/$root" "$WINEPREFIX/dosdevices/x:"
mkdir -p "$WINEPREFIX/drive_c/OrviFileMon/config"
{
  printf '[FileMonScanDir.dat]\r\nx:\\\r\n[FileMonScanScriptName.dat]\r\n'
  printf '%s\r\n' asp aspx php html htm js css
  printf '[FileMonScanKeyWord.dat]\r\n'
  grep -v -e '^#' -e '^[[:space:]]*$' "$keywords" | sed 's/$/\r/'
} >"$work/wine/rules.txt"
rules_exe="$PWD/build/win/rulestool/qelFileMonRules.exe"
wine_env wine "$rules_exe" import "Z:$(realpath "$work/wine/rules.txt" | tr / '\\')" </dev/null >/dev/null 2>&1
wine_env wine "$rules_exe" scan 'x:\' </dev/null >/dev/null 2>&1 || true   # warm Wine itself
start=$(date +%s.%N)
wine_env wine "$rules_exe" scan 'x:\' --utf8 </dev/null >"$work/wine/scan.out" 2>&1 || true
end=$(date +%s.%N)
wine_env wineserver -k >/dev/null 2>&1 || true
echo "for information, qelFileMonRules.exe scan under Wine (text types only): $(awk -v s="$start" -v e="$end" 'BEGIN {printf "%.3f s", e - s}'); $(tail -n 1 "$work/wine/scan.out")"
typed=$(grep -c -i -E '\.(asp|aspx|php|html|htm|js|css)$' "$work/planted.txt" || true)
echo "  planted files it names: $(grep -c '拒绝读取' "$work/wine/scan.out" || true) (planted with those types: $typed)"
[ "$verdict" = ok ]
