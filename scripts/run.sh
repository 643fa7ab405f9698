#!/usr/bin/env bash
# Builds the product, installs it with its own installer into a Wine prefix (build/run/prefix)
# and starts the configuration program there. Without a display it runs on a virtual one (Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-deps.sh
cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
cmake --build build/win -j "$(nproc)"

prefix=build/run/prefix
virtual_display=""
if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=:97
  Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  virtual_display=$!
  sleep 1
fi

scripts/install-into-prefix.sh "$prefix"
. "$prefix/wine-env.sh" 2>/dev/null   # bash itself may not know the prefix's locale
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  [ -z "$virtual_display" ] || kill "$virtual_display" 2>/dev/null || true
}
trap cleanup EXIT

if [ -n "$virtual_display" ]; then
  shot=build/run/qelFileMonConfig.png
  (sleep 8 && import -display "$DISPLAY" -window root "$shot" 2>/dev/null &&
     echo "screenshot of the running program: $shot") &
  cat <<MSG
No display was set: the configuration program runs on the virtual display $DISPLAY.
To work with it, run this command from a desktop session (or over ssh -X), or watch the virtual
display with a VNC server such as x11vnc (x11vnc -display $DISPLAY) and a viewer.
Closing the program, or Ctrl+C, ends this command.
MSG
fi
wine 'C:\OrviFileMon\qelFileMonConfig.exe' </dev/null
