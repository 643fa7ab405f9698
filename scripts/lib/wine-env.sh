# Sourced by every script that runs the product under Wine: one place for the environment, the
# code page 936 locale and the prefix settings.
#
#   . scripts/lib/wine-env.sh
#   wine_env_for PREFIX_DIR [LOCALE_DIR]   export WINEPREFIX and friends; make the zh_CN.UTF-8 locale
#   wine_env CMD...                        run CMD (wine, wineserver, ...) in that environment
#   wine_prefix_null_graphics              dialogs without any display (tests)
#   wine_prefix_for_screens [managed]      clean CJK text; a caption bar without a window manager
#                                          (with "managed", a desktop's window manager draws it)
#   wine_reg KEY NAME [reg add options]    one registry value, quietly

wine_env_for() {
  export WINEPREFIX="$1"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  # Paths with Chinese characters need a real zh_CN.UTF-8 locale; make one beside the prefix if the
  # system has none.
  if [ "$(LC_ALL=zh_CN.UTF-8 locale charmap 2>/dev/null)" != UTF-8 ]; then
    export LOCPATH="${2:-$(dirname "$1")/locale}"
    if [ ! -d "$LOCPATH/zh_CN.UTF-8" ]; then
      mkdir -p "$LOCPATH"
      localedef -i zh_CN -f UTF-8 "$LOCPATH/zh_CN.UTF-8" >/dev/null 2>&1 || [ -d "$LOCPATH/zh_CN.UTF-8" ]
    fi
  fi
}

# LC_ALL only on Wine's commands: Linux tools would print Chinese and grep would take GBK for binary.
wine_env() { LC_ALL=zh_CN.UTF-8 "$@"; }

wine_reg() {
  local key=$1 name=$2
  shift 2
  wine_env wine reg add "$key" /v "$name" "$@" /f </dev/null >/dev/null 2>&1
}

wine_prefix_null_graphics() { wine_reg 'HKCU\Software\Wine\Drivers' Graphics /d null; }

wine_prefix_for_screens() {
  wine_reg 'HKCU\Software\Wine\Drivers' Graphics /d x11
  # Without a window manager only Wine's own frame gives a window its caption bar.
  if [ "${1:-}" = managed ]; then
    wine_reg 'HKCU\Software\Wine\X11 Driver' Managed /d Y
  else
    wine_reg 'HKCU\Software\Wine\X11 Driver' Managed /d N
  fi
  # Anti-aliased outlines at Windows' usual 96 dpi. WenQuanYi Zen Hei draws small text from its
  # built-in bitmaps, which lose strokes; Micro Hei has outlines only.
  wine_reg 'HKCU\Control Panel\Desktop' FontSmoothing /d 2
  wine_reg 'HKCU\Control Panel\Desktop' FontSmoothingType /t REG_DWORD /d 1
  wine_reg 'HKCU\Control Panel\Desktop' LogPixels /t REG_DWORD /d 96
  # "MS Shell Dlg" is Tahoma, whose Wine copy has no Chinese; 宋体 is not there at all.
  local face
  for face in Tahoma 'MS Shell Dlg' '宋体' SimSun; do
    wine_reg 'HKCU\Software\Wine\Fonts\Replacements' "$face" /d 'WenQuanYi Micro Hei'
  done
}
