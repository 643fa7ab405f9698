#!/usr/bin/env bash
# Prints how the web-shell detector does beside the keywords: shells caught in the development corpus
# (../shared/corpus) by file type and by the detector's rule family, false alarms on the corpus's clean
# files, on Debian's six web applications and on 22 further Debian packages, each named, and the
# speed of keywords and detector over Debian's six. Not a test: it prints figures.
#   scripts/eval-detector.sh [KEYWORD_FILE]     (default: policy/keywords/recommended.txt)
# KWSCAN=path uses that scanner instead of building build/native-release/policy/kwscan.
# CORPUS=dir reads the corpus from there (default ../shared/corpus beside the repository). FURTHER=0 leaves the 22 further packages out.
# The corpus is only read, never copied and never run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
. scripts/lib/keyword-yara.sh

keywords=$(realpath "${1:-policy/keywords/recommended.txt}")
work=build/detector-eval
debian=build/keyword-eval/corpus   # shared with scripts/eval-keywords.sh
# Beside the repository; a git worktree under wt/ finds it one folder further up.
corpus=${CORPUS:-../shared/corpus}
[ -n "${CORPUS:-}" ] || [ -d "$corpus" ] || corpus=../../shared/corpus
six=(wordpress phpmyadmin mediawiki roundcube-core dokuwiki asp.net-examples)
further=(cacti zabbix-frontend-php tt-rss adminer postfixadmin icingaweb2 php-horde-imp phpunit composer gosa
         php-doctrine-dbal php-getid3 php-horde php-pear php-phpseclib php-phpseclib3 php-tcpdf php-twig
         phpldapadmin smarty3 smarty4 php-laravel-framework)
types=asp,aspx,asa,cer,cdx,ashx,asmx,ascx,php,phtml,php3,php4,php5,inc,jsp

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

mkdir -p "$work"
kwscan=${KWSCAN:-build/native-release/policy/kwscan}
if [ -n "${KWSCAN:-}" ] && [ ! -x "$kwscan" ]; then
  echo "KWSCAN=$kwscan is not a program" >&2
  exit 1
fi
if [ -z "${KWSCAN:-}" ]; then
  # Built each time: the detector changes more often than the keywords.
  { cmake -S . -B build/native-release -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
          -DBUILD_FUZZERS=OFF -DSANITIZE=OFF -DCMAKE_BUILD_TYPE=Release &&
    cmake --build build/native-release --target kwscan -j2; } >"$work/kwscan-build.log" 2>&1 ||
    { cat "$work/kwscan-build.log"; exit 1; }
fi
kwscan=$(realpath "$kwscan")

# Debian packages: what each holds itself, not its dependencies.
unpack() {
  mkdir -p build/keyword-eval/debs "$debian"
  local p deb
  for p in "$@"; do
    [ -d "$debian/$p" ] && continue
    deb=$(ls build/keyword-eval/debs/"${p}"_*.deb 2>/dev/null | head -n1 || true)
    if [ -z "$deb" ]; then
      echo "downloading $p"
      (cd build/keyword-eval/debs && { as_root apt-get download "$p" 2>/dev/null ||
                                       { as_root apt-get update -qq && as_root apt-get download "$p"; }; }) >/dev/null
      deb=$(ls build/keyword-eval/debs/"${p}"_*.deb | head -n1)
    fi
    dpkg-deb -x "$deb" "$debian/$p.part" && mv "$debian/$p.part" "$debian/$p"
  done
}

# scan NAME DIR...: keywords alone, then the detector alone, each file's first line kept.
scan() {
  local name=$1; shift
  local status=0
  "$kwscan" --keywords "$keywords" --types "$types" "$@" >"$work/$name.keywords" 2>"$work/$name.keywords.log" || status=$?
  [ "$status" -le 1 ] || { cat "$work/$name.keywords.log" >&2; exit 1; }
  status=0
  "$kwscan" --detector --types "$types" "$@" >"$work/$name.detector" 2>"$work/$name.detector.log" || status=$?
  [ "$status" -le 1 ] || { cat "$work/$name.detector.log" >&2; exit 1; }
}

# alarms TITLE NAME FILES: the false alarms of each judge, every file named.
alarms() {
  local title=$1 name=$2 count=$3
  local kw det
  kw=$(grep -c '' "$work/$name.keywords" || true)
  det=$(grep -c '' "$work/$name.detector" || true)
  echo
  echo "== false alarms on $title ($count files)"
  echo "  keywords: $kw   detector: $det"
  awk -F'\t' '{ printf "    keyword   %s  %s at %s\n", $1, $2, $3 }' "$work/$name.keywords"
  awk -F'\t' '{ printf "    detector  %s  %s at %s\n", $1, substr($2, 10), $3 }' "$work/$name.detector"
}

type_regex=".*\.\($(sed 's/,/\\|/g' <<<"$types")\)"
count_files() { find "$@" -type f -iregex "$type_regex" | grep -c '' || true; }

echo "== keyword set: $keywords, $(grep -cv '^[[:space:]]*\(#\|$\)' "$keywords" || true) keywords; detector: kwscan --detector"

# 1. The corpus: shells caught, by file type and by the detector's rule family; the clean files.
if [ -d "$corpus/shells" ] && [ -d "$corpus/clean" ]; then
  scan shells "$corpus/shells"
  echo
  echo "== shells of the development corpus caught, by file type"
  find "$corpus/shells" -type f -iregex "$type_regex" | sort >"$work/shells.list"
  cut -f1 "$work/shells.keywords" | sort -u >"$work/shells.kw-files"
  cut -f1 "$work/shells.detector" | sort -u >"$work/shells.det-files"
  printf '  %-7s %6s %16s %16s %16s\n' type files keywords detector either
  awk -v kwf="$work/shells.kw-files" -v detf="$work/shells.det-files" '
    BEGIN { while ((getline l < kwf) > 0) kw[l] = 1; while ((getline l < detf) > 0) det[l] = 1 }
    {
      n = split($0, p, "."); t = tolower(p[n]); files[t]++; all++
      if ($0 in kw) { k[t]++; ka++ }
      if ($0 in det) { d[t]++; da++ }
      if (($0 in kw) || ($0 in det)) { e[t]++; ea++ }
    }
    function row(name, n, a, b, c) {
      printf "  %-7s %6d %7d %6.1f%% %7d %6.1f%% %7d %6.1f%%\n", name, n, a, 100 * a / n, b, 100 * b / n, c, 100 * c / n
    }
    END {
      for (t in files) row(t, files[t], k[t], d[t], e[t])
      row("all", all, ka, da, ea)
    }' "$work/shells.list" | sort -k1,1 -s | awk '$1 != "all"; $1 == "all" { last = $0 } END { print last }'
  echo
  echo "== shells caught by the detector, by its rule family and rule (shells the keywords miss in brackets)"
  awk -F'\t' -v kwf="$work/shells.kw-files" '
    BEGIN { while ((getline l < kwf) > 0) kw[l] = 1 }
    {
      split($2, w, " "); fam[w[3]]++; rule[w[3] " " w[2]]++
      if (!($1 in kw)) { famNew[w[3]]++; ruleNew[w[3] " " w[2]]++ }
    }
    END {
      for (f in fam) printf "  %-28s %5d (%d)\n", f, fam[f], famNew[f]
      for (r in rule) { split(r, x, " "); printf "    %-26s %5d (%d)  %s\n", "", rule[r], ruleNew[r], x[2] }
    }' "$work/shells.detector" | sort
  missed=$(comm -23 "$work/shells.list" <(sort -u "$work/shells.kw-files" "$work/shells.det-files") | grep -c '' || true)
  echo "  missed by both: $missed (list in $work/shells.missed)"
  comm -23 "$work/shells.list" <(sort -u "$work/shells.kw-files" "$work/shells.det-files") >"$work/shells.missed"

  scan corpus-clean "$corpus/clean"
  alarms "the corpus's clean files" corpus-clean "$(count_files "$corpus/clean")"
else
  echo
  echo "== the development corpus is not at $corpus: its shells and clean files are skipped"
fi

# 2. Debian's six applications, then the 22 further packages.
unpack "${six[@]}"
six_dirs=()
for p in "${six[@]}"; do six_dirs+=("$debian/$p"); done
scan six "${six_dirs[@]}"
alarms "Debian's six applications (${six[*]})" six "$(count_files "${six_dirs[@]}")"

if [ "${FURTHER:-1}" != 0 ]; then
  unpack "${further[@]}"
  further_dirs=()
  for p in "${further[@]}"; do further_dirs+=("$debian/$p"); done
  scan further "${further_dirs[@]}"
  alarms "the 22 further Debian packages" further "$(count_files "${further_dirs[@]}")"
fi

# 3. Speed over Debian's six, warm, one thread, best of three: only the scanned types, linked into a
# tree of their own.
typed=$work/typed
rm -rf "$typed" && mkdir -p "$typed"
(cd "$debian" && find "${six[@]}" -type f -iregex "$type_regex" -print0 | xargs -0 cp -l --parents -t "$root/$typed")
bytes=$(find "$typed" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
files=$(find "$typed" -type f | grep -c '' || true)
# Wall time is what a user waits; CPU time (user + system) is steadier when other jobs share the machine.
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
read -r kw_s kw_cpu < <(best_of_three "$kwscan" --keywords "$keywords" --types "$types" "$typed")
read -r both_s both_cpu < <(best_of_three "$kwscan" --keywords "$keywords" --detector --types "$types" "$typed")
read -r det_s det_cpu < <(best_of_three "$kwscan" --detector --types "$types" "$typed")
# YARA itself on the same files, with the keywords as rules (as eval-keywords.sh writes them).
keyword_yara_rules "$keywords" "$work/keywords.yar" 4096
yarac -w "$work/keywords.yar" "$work/keywords.yarc"
find "$typed" -type f | sort >"$work/typed-list.txt"
read -r yara_s yara_cpu < <(best_of_three yara -C -w -p 1 --scan-list "$work/keywords.yarc" "$work/typed-list.txt")
echo
echo "== speed over Debian's six applications ($files files, $(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1048576 }') MB), warm, one thread, best of 3"
echo "  load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v b="$bytes" -v k="$kw_s" -v kc="$kw_cpu" -v kd="$both_s" -v kdc="$both_cpu" -v d="$det_s" -v dc="$det_cpu" \
    -v ys="$yara_s" -v yc="$yara_cpu" 'BEGIN {
  mb = b / 1048576
  printf "  keywords alone:        %6.3f s wall %7.1f MB/s   %6.3f s CPU\n", k, mb / k, kc
  printf "  keywords and detector: %6.3f s wall %7.1f MB/s   %6.3f s CPU  (the detector%s share of the CPU: %.0f%%)\n",
         kd, mb / kd, kdc, "\x27s", (kdc > kc ? 100 * (kdc - kc) / kdc : 0)
  printf "  detector alone:        %6.3f s wall %7.1f MB/s   %6.3f s CPU\n", d, mb / d, dc
  # YARA with the public web-shell rule sets took 2.39 s where this keyword code took 0.43 s; the keyword
  # code runs as fast as it did then, so its time here scales that figure to this machine today.
  y = 2.39 * k / 0.43; yc = 2.39 * kc / 0.43
  printf "  target: twice the throughput of YARA with the public web-shell rule sets on these files, which\n"
  printf "  took 2.39 s where the keywords took 0.43 s: scaled here by the keywords, %.2f s wall, %.2f s CPU\n", y, yc
  printf "  keywords and detector: %.2f times that throughput by wall time, %.2f by CPU time (target: 2)\n",
         y / kd, yc / kdc
  # The same estimate made from the speed of YARA itself rather than of the keyword code, which machines
  # speed up differently: YARA with the keywords as rules took 1.383 s where the keyword code took 0.308 s
  # (the eval-keywords run in the README), and the keyword code took 0.43 s where the public sets took 2.39 s.
  printf "  YARA here, the keywords as rules:  %6.3f s wall %7.1f MB/s   %6.3f s CPU\n", ys, mb / ys, yc
  yy = 2.39 * (0.308 / 0.43) * ys / 1.383; yyc = 2.39 * (0.308 / 0.43) * yc / 1.383
  printf "  scaled by the time of YARA itself instead: %.2f s wall, %.2f s CPU; keywords and detector %.2f times that\n", yy, yyc, yy / kd
  printf "  throughput by wall time, %.2f by CPU time (target: 2)\n", yyc / kdc
}'
