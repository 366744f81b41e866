#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing need; quick when all are there.
set -euo pipefail
packages=(
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev lld
  libgtest-dev libgmock-dev libbenchmark-dev
  libx11-dev libxrandr-dev libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri libglew-dev
  libgtk-3-dev libpng-dev zlib1g-dev libjpeg62-turbo-dev libopenjp2-7-dev
  libmpg123-dev libsdl2-dev lame libmp3lame-dev
  xvfb xauth x11-utils xdotool procps
  fonts-liberation2 fonts-dejavu-core
)
missing=()
for p in "${packages[@]}"; do
  # Read whole, not through a pipe that may end before the writer does.
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  case "$status" in
    *"install ok installed"*) ;;
    *) missing+=("$p") ;;
  esac
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
