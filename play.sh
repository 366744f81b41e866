#!/usr/bin/env bash
# Installs what building and playing need and is missing, builds the player and plays the
# embedded show.
# Without a display it plays in a window on a virtual X server (Xvfb), unattended.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh play
# The compiler cache (ccache's own folder, outside the checkout) hits across clones and build
# folders: paths below the checkout are hashed relative to it, as in test.sh.
export CCACHE_BASEDIR=$PWD
export CCACHE_NOHASHDIR=1
# Configured as test.sh configures it, so that one run after the other rebuilds nothing.
tools/configure-build.sh
cmake --build build -j "$(nproc)" --target demo
if [ -z "${DISPLAY:-}" ]; then
  export SORVANTE_UNATTENDED=${SORVANTE_UNATTENDED:-window}
  export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
  exec tools/with-xvfb.sh build/player/demo "$@"
fi
exec build/player/demo "$@"
