#!/usr/bin/env bash
# Prints how a keyword set does: false alarms on a clean corpus of real web applications (Debian's
# packages), detection per family on our web-shell fixtures, and kwscan's speed against YARA's with
# the same keywords. Not a test: it prints figures.
#   scripts/eval-keywords.sh [KEYWORD_FILE]     (default: policy/keywords/recommended.txt)
# KWSCAN=path uses that scanner instead of building build/native-release/policy/kwscan.
# PACKAGES="cacti tt-rss ..." takes the clean corpus from other Debian packages.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
. scripts/lib/keyword-yara.sh

keywords=$(realpath "${1:-policy/keywords/recommended.txt}")
work=build/keyword-eval
corpus=$work/corpus
read -r -a packages <<<"${PACKAGES:-wordpress phpmyadmin mediawiki roundcube-core dokuwiki asp.net-examples}"
types=asp,aspx,asa,cer,cdx,ashx,asmx,ascx,php,phtml,php3,php4,php5,inc,jsp
gap=4096

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

need=()
for p in cmake ninja-build clang yara; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if ((${#need[@]})); then
  echo "installing: ${need[*]}"
  as_root apt-get update -qq
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq "${need[@]}" </dev/null >/dev/null
fi

kwscan=${KWSCAN:-build/native-release/policy/kwscan}
if [ -n "${KWSCAN:-}" ] && [ ! -x "$kwscan" ]; then
  echo "KWSCAN=$kwscan is not a program" >&2
  exit 1
fi
if [ ! -x "$kwscan" ]; then
  echo "building kwscan"
  mkdir -p "$work"
  { cmake -S . -B build/native-release -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
          -DBUILD_FUZZERS=OFF -DSANITIZE=OFF -DCMAKE_BUILD_TYPE=Release &&
    cmake --build build/native-release --target kwscan -j2; } >"$work/kwscan-build.log" 2>&1 ||
    { cat "$work/kwscan-build.log"; exit 1; }
fi
kwscan=$(realpath "$kwscan")

# The clean corpus: what the named packages themselves hold, not their dependencies.
mkdir -p "$work/debs" "$corpus"
for p in "${packages[@]}"; do
  [ -d "$corpus/$p" ] && continue
  deb=$(ls "$work/debs/${p}"_*.deb 2>/dev/null | head -n1 || true)
  if [ -z "$deb" ]; then
    echo "downloading $p"
    (cd "$work/debs" && { as_root apt-get download "$p" 2>/dev/null ||
                          { as_root apt-get update -qq && as_root apt-get download "$p"; }; }) >/dev/null
    deb=$(ls "$work/debs/${p}"_*.deb | head -n1)
  fi
  dpkg-deb -x "$deb" "$corpus/$p.part" && mv "$corpus/$p.part" "$corpus/$p"
done

# Files of the scanned types, with their sizes.
type_regex=".*\.\($(sed 's/,/\\|/g' <<<"$types")\)"
scanned=()
for p in "${packages[@]}"; do scanned+=("$corpus/$p"); done
find "${scanned[@]}" -type f -iregex "$type_regex" -printf '%s %p\n' | sort -k2 >"$work/clean-files.txt"
cut -d' ' -f2- "$work/clean-files.txt" >"$work/clean-list.txt"
bytes=$(awk '{ s += $1 } END { print s + 0 }' "$work/clean-files.txt")
count=$(grep -c '' "$work/clean-list.txt" || true)
keyword_count=$(grep -cv '^[[:space:]]*\(#\|$\)' "$keywords" || true)

echo "== keyword set: $keywords, $keyword_count keywords"
echo "== clean corpus: ${packages[*]}"
echo "scanned types: $types"
awk '{ n = split(substr($0, index($0, " ") + 1), p, "."); t = tolower(p[n]); c[t]++; b[t] += $1 }
     END { for (t in c) printf "  %-6s %6d files %8.1f MB\n", t, c[t], b[t] / 1048576 }' "$work/clean-files.txt" |
  sort -k2 -nr
printf '  total  %6d files %8.1f MB\n' "$count" "$(awk -v b="$bytes" 'BEGIN { print b / 1048576 }')"

# (a) False alarms.
status=0
"$kwscan" --keywords "$keywords" --types "$types" "${scanned[@]}" >"$work/clean-hits.txt" 2>"$work/clean-scan.log" || status=$?
[ "$status" -le 1 ] || { cat "$work/clean-scan.log"; exit 1; }
alarms=$(grep -c '' "$work/clean-hits.txt" || true)
echo
echo "== (a) false alarms on the clean corpus: $alarms files of $count (target 0)"
awk -F'\t' '{ printf "  %s\n      %s at %s\n", $1, $2, $3 }' "$work/clean-hits.txt"

# (b) Detection per family, and the clean fixtures.
fixtures=tests/fixtures
status=0
"$kwscan" --keywords "$keywords" --types "$types" "$fixtures" >"$work/fixture-hits.txt" 2>/dev/null || status=$?
[ "$status" -le 1 ] || exit 1
echo
echo "== (b) web-shell fixtures caught, per family (target: all)"
caught_all=0 total_all=0
for family in "$fixtures"/webshells/*/; do
  family=${family%/}
  total=$(find "$family" -type f -iregex "$type_regex" | grep -c '' || true)
  caught=$(grep -c "^$family/" "$work/fixture-hits.txt" || true)
  printf '  %-12s %3d/%d\n' "$(basename "$family")" "$caught" "$total"
  find "$family" -type f -iregex "$type_regex" | sort | while read -r f; do
    grep -q "^$f	" "$work/fixture-hits.txt" || echo "      missed: $f"
  done
  caught_all=$((caught_all + caught)) total_all=$((total_all + total))
done
printf '  %-12s %3d/%d\n' all "$caught_all" "$total_all"
clean_total=$(find "$fixtures/clean" -type f | grep -c '' || true)
clean_hit=$(grep -c "^$fixtures/clean/" "$work/fixture-hits.txt" || true)
echo "  clean fixtures raising an alarm: $clean_hit of $clean_total (target 0)"
grep "^$fixtures/clean/" "$work/fixture-hits.txt" | sed 's/^/      /' || true

# (c) Speed against YARA with the same keywords as rules.
rules=$work/keywords.yar
keyword_yara_rules "$keywords" "$rules" "$gap"
yarac -w "$rules" "$work/keywords.yarc"

# Same files for both, warm in the cache, one thread: the clean corpus's files of the scanned
# types, linked into a tree of their own so that kwscan walks no other file. Wall time is what a
# user waits; CPU time (user + system) is steadier when other jobs share the machine.
typed=$work/typed
rm -rf "$typed" && mkdir -p "$typed"
(cd "$corpus" && sed "s#^$corpus/##" "$root/$work/clean-list.txt" | tr '\n' '\0' |
   xargs -0 cp -l --parents -t "$root/$typed")
find "$typed" -type f | sort >"$work/typed-list.txt"
best_of_three() {
  local best_real="" best_cpu="" real cpu
  "$@" >/dev/null 2>&1 || true
  for _ in 1 2 3; do
    read -r real cpu < <({ TIMEFORMAT='%R %U %S'; time "$@" >/dev/null 2>&1; } 2>&1 | awk '{ print $1, $2 + $3 }')
    if [ -z "$best_real" ] || awk -v a="$real" -v b="$best_real" 'BEGIN { exit !(a < b) }'; then best_real=$real; fi
    if [ -z "$best_cpu" ] || awk -v a="$cpu" -v b="$best_cpu" 'BEGIN { exit !(a < b) }'; then best_cpu=$cpu; fi
  done
  echo "$best_real $best_cpu"
}
read -r ours ours_cpu < <(best_of_three "$kwscan" --keywords "$keywords" --all-types "$typed")
read -r theirs theirs_cpu < <(best_of_three yara -C -w -p 1 --scan-list "$work/keywords.yarc" "$work/typed-list.txt")

# YARA's verdicts on the same files, to show the rules mean what the keywords mean.
find "$fixtures" -type f -iregex "$type_regex" | sort | cat - "$work/clean-list.txt" >"$work/all-list.txt"
yara -C -w -p 1 --scan-list "$work/keywords.yarc" "$work/all-list.txt" 2>/dev/null |
  awk '{ print $2 }' | sort -u >"$work/yara-files.txt"
cut -f1 "$work/fixture-hits.txt" "$work/clean-hits.txt" | sort -u >"$work/kwscan-files.txt"
disagree=$(comm -3 "$work/yara-files.txt" "$work/kwscan-files.txt" | grep -c '' || true)

echo
echo "== (c) scan of the clean corpus ($count files, $(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1048576 }') MB), best of 3, one thread"
awk -v b="$bytes" -v o="$ours" -v oc="$ours_cpu" -v t="$theirs" -v tc="$theirs_cpu" -v k="$keyword_count" 'BEGIN {
  mb = b / 1048576
  printf "  kwscan: %6.3f s wall %7.1f MB/s   %6.3f s CPU %7.1f MB/s\n", o, mb / o, oc, mb / oc
  printf "  yara:   %6.3f s wall %7.1f MB/s   %6.3f s CPU %7.1f MB/s  (%d rules)\n", t, mb / t, tc, mb / tc, k
  printf "  ratio:  kwscan %.2f times as fast as yara by wall time, %.2f by CPU time (target: at least 2)\n", t / o, tc / oc
}'
echo "  verdicts: yara flags $(grep -c '' "$work/yara-files.txt" || true) of the $(grep -c '' "$work/all-list.txt" || true) corpus and fixture files, and differs from kwscan on $disagree"
