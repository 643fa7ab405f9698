#!/usr/bin/env bash
# Builds the product, installs it with its own installer into a Wine prefix (build/run/prefix)
# and starts the configuration program there. Without a display it runs on a virtual one (Xvfb)
# and saves a screenshot of it.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 0 ]; then
  echo "usage: $0   (no arguments)" >&2
  exit 2
fi

scripts/ensure-deps.sh
cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
cmake --build build/win -j "$(nproc)"

prefix=build/run/prefix
virtual_display=""
if [ -z "${DISPLAY:-}" ]; then
  display=97
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  export DISPLAY=":$display"
  Xvfb "$DISPLAY" -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
  virtual_display=$!
  sleep 1
fi

scripts/install-into-prefix.sh "$prefix"
. scripts/lib/wine-env.sh
. "$prefix/wine-env.sh" 2>/dev/null   # bash itself may not know the prefix's locale
# The same look as the README's screenshots; a desktop's window manager draws the caption itself.
if [ -n "$virtual_display" ]; then wine_prefix_for_screens; else wine_prefix_for_screens managed; fi
cleanup() {
  wine_env wineserver -k >/dev/null 2>&1 || true
  [ -z "$virtual_display" ] || kill "$virtual_display" 2>/dev/null || true
}
trap cleanup EXIT

if [ -n "$virtual_display" ]; then
  shot=build/run/qelFileMonConfig.png
  (sleep 8 && import -display "$DISPLAY" -window root -trim "$shot" 2>/dev/null &&
     echo "screenshot of the running program: $shot") &
  cat <<MSG
No display was set: the configuration program runs on the virtual display $DISPLAY.
To work with it, run this command from a desktop session (or over ssh -X), or watch the virtual
display with a VNC server such as x11vnc (x11vnc -display $DISPLAY) and a viewer.
Closing the program, or Ctrl+C, ends this command.
MSG
fi
wine_env wine 'C:\OrviFileMon\qelFileMonConfig.exe' </dev/null
