#!/usr/bin/env bash
# Installs, with apt-get, whatever the build and the Wine test bed need and this machine lacks.
set -euo pipefail

packages=(cmake ninja-build g++ clang libclang-rt-14-dev googletest locales
          g++-mingw-w64-x86-64 wine wine64 xvfb xdotool fonts-wqy-zenhei fonts-wqy-microhei imagemagick nsis)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" </dev/null
fi
