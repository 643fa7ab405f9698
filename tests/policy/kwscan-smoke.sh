#!/usr/bin/env bash
# kwscan over a tiny tree: the planted script is found, the rest is not, the exit status tells.
set -euo pipefail
kwscan=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

mkdir -p "$tree/web/sub"
printf '# comment\n\n  eval*(*$_post  \nwscript.shell\n' >"$tree/keywords.txt"
printf '<?php EVAL (\n $_POST["x"]); ?>' >"$tree/web/sub/x.php"
printf 'eval($_POST)' >"$tree/web/readme.txt"
printf '<%% Response.Write(1) %%>' >"$tree/web/index.asp"

status=0
"$kwscan" --keywords "$tree/keywords.txt" "$tree/web" >"$tree/out" 2>"$tree/err" || status=$?
cat "$tree/out" "$tree/err"
[ "$status" -eq 1 ]
[ "$(cat "$tree/out")" = "$tree/web/sub/x.php	eval*(*\$_post	6" ]

status=0
"$kwscan" --keywords "$tree/keywords.txt" --all-types "$tree/web" >"$tree/out" 2>/dev/null || status=$?
[ "$status" -eq 1 ] && [ "$(wc -l <"$tree/out")" -eq 2 ]

# Threads share the files out; the lines come in the same order.
status=0
"$kwscan" --keywords "$tree/keywords.txt" --all-types --threads 3 "$tree/web" >"$tree/out3" 2>/dev/null || status=$?
[ "$status" -eq 1 ] && cmp "$tree/out" "$tree/out3"

status=0
"$kwscan" --keywords "$tree/keywords.txt" --types asp "$tree/web" >/dev/null 2>&1 || status=$?
[ "$status" -eq 0 ]

status=0
"$kwscan" --keywords "$tree/missing.txt" "$tree/web" >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ]
# The detector alone needs no keyword file; its lines name it, and keyword lines keep their shape.
status=0
"$kwscan" --detector "$tree/web" >"$tree/outd" 2>"$tree/errd" || status=$?
[ "$status" -le 1 ] && grep -q "by the detector" "$tree/errd"
[ "$(grep -cv "	detector " "$tree/outd" || true)" -eq 0 ]

echo "kwscan smoke run passed"
