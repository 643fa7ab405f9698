#!/usr/bin/env bash
# The installed product in a Wine prefix of its own, made fresh by its own installer for every
# run: code page 936, null graphics driver, volume d: backed by a folder of the build tree.
#
#   e2e-bed.sh BED_DIR setup SETUP_EXE   new prefix, persistent wineserver, silent install
#   e2e-bed.sh BED_DIR teardown          stop the wineserver (and with it every service)
#   e2e-bed.sh BED_DIR run CMD...        run CMD (e.g. wine prog.exe) in the installed prefix
set -euo pipefail

usage() { echo "usage: $0 BED_DIR setup SETUP_EXE|teardown|run CMD..." >&2; exit 2; }
[ $# -ge 2 ] || usage
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/lib/wine-env.sh"

bed=$(mkdir -p "$1" && cd "$1" && pwd)
action=$2
shift 2
wine_env_for "$bed/prefix" "$bed/locale"

case "$action" in
  setup)
    [ $# -eq 1 ] || usage
    setup_exe=$1
    wine_env wineserver -k </dev/null >/dev/null 2>&1 || true
    wine_env wineserver -w </dev/null >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
    wine_env wineboot -i </dev/null >/dev/null 2>&1
    # Before the next session starts its desktop: windows then exist without any display.
    wine_prefix_null_graphics
    mkdir -p "$bed/volumes/d"
    ln -sfn "$bed/volumes/d" "$WINEPREFIX/dosdevices/d:"
    # The new volume is seen from the next session on.
    wine_env wineserver -w
    # Kept alive for the whole run: the installed services live as long as the wineserver.
    wine_env wineserver -p </dev/null >/dev/null 2>&1
    wine_env wine cmd /c exit </dev/null >/dev/null 2>&1
    "$here/../../scripts/install-into-prefix.sh" "$WINEPREFIX" "$setup_exe"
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
