#!/bin/sh
# Draws every picture of the game into assets/pictures/, and the desktop's icons at every size
# and as SVG into assets/icons/, with our own drawing code (tools/*Pictures.cpp).
# Run from anywhere:  tools/make-pictures.sh [--report]
# --report also prints how much of each scoop and of the cone every bite leaves.
# PICTURES_BUILD names another build folder for the drawing program.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build="${PICTURES_BUILD:-$here/build/pictures}"

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" --target drawpictures
"$build/tools/drawpictures" "$@" --icons "$here/assets/icons" "$here/assets/pictures"
