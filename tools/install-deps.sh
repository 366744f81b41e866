#!/usr/bin/env bash
# Installs the Debian packages that are missing; quick when all are there.
#   tools/install-deps.sh play   what building the player and playing its show need (./play.sh)
#   tools/install-deps.sh        that and what the tests need besides (./test.sh)
set -euo pipefail
# Building and playing: the compilers and build tools (programs link with lld; the compiler
# cache is in the list so that a later ./test.sh, which finds it, configures build/ as this
# did and rebuilds nothing), the libraries the player and the show's tools link, Mesa's
# drivers, a virtual X server for a machine without a display (with-xvfb.sh: Xvfb, xauth,
# pgrep) and the dialogs' font.
play=(
  build-essential cmake ninja-build ccache pkg-config lld
  libx11-dev libxrandr-dev libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri libglew-dev
  libgtk-3-dev libpng-dev zlib1g-dev libjpeg62-turbo-dev libopenjp2-7-dev
  libmpg123-dev libsdl2-dev libmp3lame-dev
  xvfb xauth procps
  fonts-liberation2
)
# Testing besides: clang and its sanitizer runtime for the second pass, the test and benchmark
# frameworks, the X tools the tests drive windows with, and the font the dialog tests measure.
tests=(
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  x11-utils xdotool
  fonts-dejavu-core
)
case "${1:-}" in
  play) packages=("${play[@]}") ;;
  "") packages=("${play[@]}" "${tests[@]}") ;;
  *)
    echo "usage: $0 [play]" >&2
    exit 2
    ;;
esac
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
