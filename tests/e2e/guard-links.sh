#!/usr/bin/env bash
# The guard and links: a Linux symbolic link in the d: volume is a folder link (reparse point) to
# Wine, and only a Linux tool can make one. This script makes a link before the guard starts and
# another while it runs, for the GuardLinks tests in e2e_tests.exe.
#
#   guard-links.sh BED_DIR E2E_TESTS_EXE
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 BED_DIR E2E_TESTS_EXE" >&2; exit 2; }
bed=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
site="$bed/volumes/d/linked"
outside="$bed/outside"
ready="$bed/prefix/drive_c/guard-links-ready"

rm -rf "$site" "$outside" "$ready"
mkdir -p "$site" "$outside"
echo "<% kept %>" >"$outside/keep.asp"
ln -s "$outside" "$site/existing"

# While the test runs: once it says the guard is up, a new link appears in the site.
(
  for _ in $(seq 600); do
    [ -e "$ready" ] && break
    sleep 0.1
  done
  ln -s "$outside" "$site/planted"
) &
maker=$!
status=0
E2E_OUTSIDE="Z:$(echo "$outside" | tr / '\\')" "$here/e2e-bed.sh" "$bed" run wine "$2" --gtest_filter='GuardLinks.*' || status=$?
kill "$maker" 2>/dev/null || true
# The target folder and its file must be as they were.
[ "$(cat "$outside/keep.asp")" = "<% kept %>" ] || { echo "the link's target was touched" >&2; status=1; }
rm -rf "$site" "$outside" "$ready"
exit "$status"
