#!/usr/bin/env bash
# Installs the product into a Wine prefix with its own installer, silently.
#
#   scripts/install-into-prefix.sh PREFIX_DIR [SETUP_EXE]
#
# PREFIX_DIR is made (wineboot) if it is not a prefix yet; SETUP_EXE defaults to the installer of
# the build tree build/win. Afterwards PREFIX_DIR/wine-env.sh holds the environment to run the
# product in that prefix, e.g.:
#   . PREFIX_DIR/wine-env.sh && wine 'C:\OrviFileMon\qelFileMonConfig.exe'
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 PREFIX_DIR [SETUP_EXE]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/lib/wine-env.sh"
prefix=$(mkdir -p "$1" && cd "$1" && pwd)
setup=${2:-$here/build/win/installer/qelFileMon-setup.exe}
if [ ! -f "$setup" ]; then
  echo "installer not found: $setup (build it first: cmake --build build/win)" >&2
  exit 1
fi
setup=$(cd "$(dirname "$setup")" && pwd)/$(basename "$setup")

wine_env_for "$prefix" "$prefix/.locale"
if [ ! -f "$prefix/system.reg" ]; then
  echo "making Wine prefix $prefix"
  wine_env wineboot -i </dev/null >/dev/null 2>&1
fi

{
  echo "# Environment for running the installed product: . $prefix/wine-env.sh"
  if [ -n "${LOCPATH:-}" ]; then echo "export LOCPATH='$LOCPATH'"; fi
  echo "export WINEPREFIX='$prefix' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' LC_ALL=zh_CN.UTF-8"
} > "$prefix/wine-env.sh"

echo "installing $setup into $prefix"
# No pipe for the standard streams: the services it starts must not keep a caller's pipe open.
# What Wine printed is kept beside the prefix and shown when the installer fails. Exit code 1 is
# none of the installer's own: a silent NSIS install returns it when it was aborted half way (a file
# that could not be written, say). It has come once from a CI run under Wine and not again in many runs, so
# that one code gets a second try, shown as such.
wine_log="$prefix/install-wine.log"
for try in 1 2; do
  status=0
  WINEDEBUG=err+all,fixme-all wine_env wine "$setup" /S </dev/null >"$wine_log" 2>&1 || status=$?
  [ "$status" -ne 0 ] || break
  echo "the installer failed with exit code $status (see the codes at the top of installer/qelFileMon.nsi)" >&2
  echo "the last lines Wine printed ($wine_log):" >&2
  tail -n 40 "$wine_log" >&2
  # A full disk is one way to abort it.
  df -h "$prefix" >&2 || true
  if [ "$status" -ne 1 ] || [ "$try" -eq 2 ]; then
    exit 1
  fi
  echo "installing again, once" >&2
done

installed="$prefix/drive_c/OrviFileMon"
for f in qelFileMonConfig.exe qelFileMonSvc.exe qelFileMon.exe qelFileMonRules.exe load.bat unload.bat ShowStatus.bat; do
  [ -f "$installed/$f" ] || { echo "missing after install: C:\\OrviFileMon\\$f" >&2; exit 1; }
done
echo "installed into C:\\OrviFileMon of $prefix"
