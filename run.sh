#!/bin/sh
# Installs what is missing, builds, and starts Vovedad + in the player's game folder.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/install-deps.sh" build game

build="$here/build/release"
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)" --target vovedad

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: start the game from a desktop session, or try: xvfb-run -a ./run.sh" >&2
    exit 1
fi
# The installed game's launcher, pointed at this build: it lays out the player's game folder
# and starts the game there.
exec "$build/launcher/vovedad"
