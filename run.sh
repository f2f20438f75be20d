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

# The game folder keeps the results across rebuilds and fresh clones.
game="${XDG_DATA_HOME:-$HOME/.local/share}/vovedad"
mkdir -p "$game"
for wav in "$here"/assets/sounds/*.wav; do
    name=$(basename "$wav")
    cmp -s "$wav" "$game/$name" || cp "$wav" "$game/$name"
done
[ -e "$game/Res.zub" ] || : > "$game/Res.zub"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: start the game from a desktop session, or try: xvfb-run -a ./run.sh" >&2
    exit 1
fi
cd "$game"
exec "$build/vovedad"
