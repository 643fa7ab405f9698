#!/usr/bin/env bash
# Builds the product, installs it with its installer into a Wine prefix of its own (build/run) and
# starts the configuration program there. Without a display it runs on a virtual one (Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-deps.sh
cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
cmake --build build/win -j "$(nproc)"

bed=build/run
wine_in_bed() { tests/winebed/winebed.sh "$bed" run "$@"; }

virtual_display=""
if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=:97
  Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  virtual_display=$!
  sleep 1
fi
cleanup() {
  tests/winebed/winebed.sh "$bed" teardown
  [ -z "$virtual_display" ] || kill "$virtual_display" 2>/dev/null || true
}
trap cleanup EXIT

tests/winebed/winebed.sh "$bed" setup
wine_in_bed wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f </dev/null >/dev/null 2>&1
wine_in_bed wine build/win/installer/qelFileMon-setup.exe /S </dev/null
echo "installed into $bed/prefix/drive_c/OrviFileMon"

if [ -n "$virtual_display" ]; then
  (
    sleep 6
    import -display "$DISPLAY" -window root "$bed/qelFileMonConfig.png" 2>/dev/null &&
      echo "screenshot of the running program: $bed/qelFileMonConfig.png"
  ) &
  cat <<MSG
No display was set: the configuration program runs on the virtual display $DISPLAY.
To work with it, run this command again from a desktop session (or over ssh -X), or watch the
virtual display with a VNC server such as x11vnc (x11vnc -display $DISPLAY) and a viewer.
Closing the program (or Ctrl+C) ends this command.
MSG
fi
wine_in_bed wine 'C:\OrviFileMon\qelFileMonConfig.exe' </dev/null
