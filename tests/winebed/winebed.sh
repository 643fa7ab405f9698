#!/usr/bin/env bash
# The Wine test bed: a private prefix inside the build tree, code page 936, null graphics driver,
# volumes d: and e: backed by folders of the build tree, one warm wineserver for the whole run.
#
#   winebed.sh BED_DIR setup       make (or reuse) the prefix and start its wineserver
#   winebed.sh BED_DIR teardown    stop the wineserver
#   winebed.sh BED_DIR run CMD...  run CMD (e.g. wine prog.exe) with the bed's environment
set -euo pipefail

usage() { echo "usage: $0 BED_DIR setup|teardown|run CMD..." >&2; exit 2; }
[ $# -ge 2 ] || usage
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/lib/wine-env.sh"

bed=$(mkdir -p "$1" && cd "$1" && pwd)
action=$2
shift 2
wine_env_for "$bed/prefix" "$bed/locale"

# A prefix made by another version of these scripts is made again.
ready_mark() { cat "$0" "$here/../../scripts/lib/wine-env.sh" | md5sum | cut -d' ' -f1; }

make_prefix() {
  local mark
  mark=$(ready_mark)
  [ "$(cat "$WINEPREFIX/.winebed-ready" 2>/dev/null)" = "$mark" ] && return
  wine_env wineserver -k </dev/null >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
  wine_env wineboot -i </dev/null >/dev/null 2>&1
  wine_prefix_null_graphics
  mkdir -p "$bed/volumes/d" "$bed/volumes/e"
  ln -sfn "$bed/volumes/d" "$WINEPREFIX/dosdevices/d:"
  ln -sfn "$bed/volumes/e" "$WINEPREFIX/dosdevices/e:"
  wine_env wineserver -w
  echo "$mark" > "$WINEPREFIX/.winebed-ready"
}

case "$action" in
  setup)
    make_prefix
    # Fails when this prefix's server already runs (a setup without teardown): that one serves too.
    wine_env wineserver -p </dev/null >/dev/null 2>&1 || true
    # Warm up with closed standard streams: services.exe must not inherit a pipe of CTest's.
    wine_env wine cmd /c exit </dev/null >/dev/null 2>&1
    ;;
  teardown)
    wine_env wineserver -k </dev/null >/dev/null 2>&1 || true
    ;;
  run)
    [ $# -ge 1 ] || usage
    wine_env "$@"
    ;;
  *)
    usage
    ;;
esac
