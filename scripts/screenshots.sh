#!/usr/bin/env bash
# Takes the screenshots of docs/screenshots/: the main window and the three editors of
# qelFileMonConfig, under Xvfb, in a scratch Wine prefix of their own (the test bed's prefix keeps
# its null graphics driver).
#
#   scripts/screenshots.sh [BUILD_DIR]     (default build/win; build it first)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -gt 1 ]; then
  echo "usage: $0 [BUILD_DIR]" >&2
  exit 2
fi
build=$(cd "${1:-build/win}" && pwd)
program="$build/configapp/qelFileMonConfig.exe"
seed="$build/tests/configapp/seed_rule_lists.exe"
out=docs/screenshots
[ -f "$program" ] && [ -f "$seed" ] || { echo "build $program and $seed first" >&2; exit 1; }
mkdir -p "$out"

shots="$build/screenshots"
. scripts/lib/wine-env.sh
wine_env_for "$shots/prefix" "$shots/locale"

# A free X display.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1600x1400x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=":$display"
cleanup() {
  wine_env wineserver -k >/dev/null 2>&1 || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
sleep 1

mark=$(cat "$0" scripts/lib/wine-env.sh | md5sum | cut -d' ' -f1)
if [ "$(cat "$WINEPREFIX/.screenshots-ready" 2>/dev/null)" != "$mark" ]; then
  rm -rf "$WINEPREFIX"
  wine_env wineboot -i </dev/null >/dev/null 2>&1
  wine_prefix_for_screens
  mkdir -p "$shots/volumes/d"
  ln -sfn "$shots/volumes/d" "$WINEPREFIX/dosdevices/d:"
  wine_env wineserver -w
  echo "$mark" > "$WINEPREFIX/.screenshots-ready"
fi
wine_env wine "$seed" </dev/null >/dev/null 2>&1

# The X window of the top-level Wine window whose title is exactly $1.
wait_window() {
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.2
  done
  echo "no window '$1'" >&2
  return 1
}

shoot() {   # shoot WINDOW FILE
  sleep 1
  import -window "$1" "$out/$2"
  echo "$out/$2"
}

wine_env wine "$program" </dev/null >/dev/null 2>&1 &
main=$(wait_window "Orvi网站文件防篡改助手 V1.30 官方网站 www.orvi-soft.example")
shoot "$main" main-window.png

# Keys go to the active Wine window (Wine sets the X input focus itself). After an editor closes,
# the focus is back on the button that opened it, so one Tab reaches the next editor's button.
open_editor() {   # open_editor TABS TITLE FILE
  local i editor
  for ((i = 0; i < $1; i++)); do xdotool key Tab; sleep 0.3; done
  xdotool key space
  editor=$(wait_window "$2")
  shoot "$editor" "$3"
  xdotool key Escape
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name "^$2\$" >/dev/null 2>&1 || break
    sleep 0.2
  done
  sleep 0.5
}

open_editor 0 "文件关键字过滤拦截" keyword-editor.png
open_editor 1 "文件防篡改（常规保护模式） - 只拦截黑名单中设置的文件名" regular-editor.png
open_editor 1 "文件防篡改（严格保护模式） - 只允许白名单内的文件写入或修改，其他文件一概拦截" strict-editor.png

xdotool key Escape
wait
