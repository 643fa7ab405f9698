#!/usr/bin/env bash
# Installs the product into a Wine prefix with its own installer, silently.
#
#   scripts/install-into-prefix.sh PREFIX_DIR [SETUP_EXE]
#
# PREFIX_DIR is made (wineboot) if it is not a prefix yet; SETUP_EXE defaults to the installer of
# the build tree build/win. Afterwards PREFIX_DIR/wine-env.sh holds the environment to run the
# product in that prefix, e.g.:
#   . PREFIX_DIR/wine-env.sh && wine 'C:\OrviFileMon\qelFileMonConfig.exe'
# With WINE_NULL_GRAPHICS=1 the prefix gets Wine's null graphics driver (no windows shown, for tests).
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 PREFIX_DIR [SETUP_EXE]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")/.." && pwd)
prefix=$(mkdir -p "$1" && cd "$1" && pwd)
setup=${2:-$here/build/win/installer/qelFileMon-setup.exe}
if [ ! -f "$setup" ]; then
  echo "installer not found: $setup (build it first: cmake --build build/win)" >&2
  exit 1
fi
setup=$(cd "$(dirname "$setup")" && pwd)/$(basename "$setup")

export WINEPREFIX="$prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

# Paths with Chinese characters need a real zh_CN.UTF-8 locale; make one in the prefix if
# neither the system nor the caller's LOCPATH has one.
if [ "$(LC_ALL=zh_CN.UTF-8 locale charmap 2>/dev/null)" != UTF-8 ]; then
  export LOCPATH="$prefix/.locale"
  if [ ! -d "$LOCPATH/zh_CN.UTF-8" ]; then
    mkdir -p "$LOCPATH"
    localedef -i zh_CN -f UTF-8 "$LOCPATH/zh_CN.UTF-8" >/dev/null 2>&1 || [ -d "$LOCPATH/zh_CN.UTF-8" ]
  fi
fi
export LC_ALL=zh_CN.UTF-8

if [ ! -f "$prefix/system.reg" ]; then
  echo "making Wine prefix $prefix"
  wineboot -i </dev/null >/dev/null 2>&1
fi
if [ "${WINE_NULL_GRAPHICS:-0}" = 1 ]; then
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
fi

{
  echo "# Environment for running the installed product: . $prefix/wine-env.sh"
  if [ -n "${LOCPATH:-}" ]; then echo "export LOCPATH='$LOCPATH'"; fi
  echo "export WINEPREFIX='$prefix' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' LC_ALL=zh_CN.UTF-8"
} > "$prefix/wine-env.sh"

echo "installing $setup into $prefix"
# Closed standard streams: the services it starts must not keep a caller's pipe open.
wine "$setup" /S </dev/null >/dev/null 2>&1 || { echo "the installer failed ($?)" >&2; exit 1; }

installed="$prefix/drive_c/OrviFileMon"
for f in qelFileMonConfig.exe qelFileMonSvc.exe qelFileMon.exe load.bat unload.bat ShowStatus.bat; do
  [ -f "$installed/$f" ] || { echo "missing after install: C:\\OrviFileMon\\$f" >&2; exit 1; }
done
echo "installed into C:\\OrviFileMon of $prefix"
