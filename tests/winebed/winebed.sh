#!/usr/bin/env bash
# The Wine test bed: a private prefix inside the build tree, code page 936, null graphics driver,
# volumes d: and e: backed by folders of the build tree, one warm wineserver for the whole run.
#
#   winebed.sh BED_DIR setup       make (or reuse) the prefix and start its wineserver
#   winebed.sh BED_DIR teardown    stop the wineserver
#   winebed.sh BED_DIR run CMD...  run CMD (e.g. wine prog.exe) with the bed's environment
set -euo pipefail

bed=$(mkdir -p "$1" && cd "$1" && pwd)
action=$2
shift 2

export WINEPREFIX="$bed/prefix"
export WINEDEBUG=-all
export LOCPATH="$bed/locale"
export WINEDLLOVERRIDES="mscoree,mshtml="

wine_env() { LC_ALL=zh_CN.UTF-8 "$@"; }

make_locale() {
  [ -d "$LOCPATH/zh_CN.UTF-8" ] && return
  mkdir -p "$LOCPATH"
  localedef -i zh_CN -f UTF-8 "$LOCPATH/zh_CN.UTF-8" >/dev/null 2>&1 || [ -d "$LOCPATH/zh_CN.UTF-8" ]
}

make_prefix() {
  [ -f "$WINEPREFIX/.winebed-ready" ] && return
  rm -rf "$WINEPREFIX"
  wine_env wineboot -i </dev/null >/dev/null 2>&1
  wine_env wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
  mkdir -p "$bed/volumes/d" "$bed/volumes/e"
  ln -sfn "$bed/volumes/d" "$WINEPREFIX/dosdevices/d:"
  ln -sfn "$bed/volumes/e" "$WINEPREFIX/dosdevices/e:"
  wine_env wineserver -w
  touch "$WINEPREFIX/.winebed-ready"
}

case "$action" in
  setup)
    make_locale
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
    wine_env "$@"
    ;;
  *)
    echo "usage: winebed.sh BED_DIR setup|teardown|run CMD..." >&2
    exit 2
    ;;
esac
