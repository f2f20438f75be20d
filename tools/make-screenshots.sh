#!/bin/sh
# Takes the README's screenshots of the main window into docs/screenshots/: the whole virtual
# screen, with the openbox window manager's frame, as the game opens at 1024 x 768, 640 x 480,
# 1920 x 1080, 1280 x 800 and 1600 x 900, at 1024 x 768 under a 32-pixel top panel (the dock
# window of the desktop tests), and after a full round at 800 x 600.
# Then the results view's. Run from anywhere:  tools/make-screenshots.sh [--view-only]
# Needs the packages of deps/test.txt (xvfb, openbox); SCREENSHOTS_BUILD names another build
# folder for the program.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build="${SCREENSHOTS_BUILD:-$here/build/screenshots}"
out="$here/docs/screenshots"

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" --target screenshots

# A game folder of its own: the sounds, and an empty results file.
game=$(mktemp -d)
trap 'rm -rf "$game"' EXIT
cp "$here"/assets/sounds/*.wav "$game/"
: > "$game/Res.zub"

# The desktop tests' panel, built here as the screenshots need no test build.
c++ -O2 -o "$build/panel" "$here/tests/panel.cpp" $(pkg-config --cflags --libs xcb)

shoot() { # SIZE MODE NAME [on-desktop.sh OPTIONS]
    size=$1 mode=$2 name=$3
    shift 3
    (cd "$game" && SDL_AUDIODRIVER=dummy \
        sh "$here/tests/on-desktop.sh" "$@" "$size" "$build/tools/screenshots" "$mode" "$out/$name")
    echo "$name: $size, $mode${1:+, $*}"
}
if [ "${1:-}" != --view-only ]; then
    shoot 800x600 round main-window.png
    shoot 1024x768 start fit-1024.png
    shoot 1024x768 start fit-1024-panel.png --panel "$build/panel" 32
    shoot 640x480 start fit-640.png
    shoot 1920x1080 start fit-1920.png
    shoot 1280x800 start fit-1280x800.png
    shoot 1600x900 start fit-1600x900.png
fi

# The results view on a made-up class's month (tools/demo-results.sh), at 1280 x 800: all the
# children, then the first child chosen from the keyboard. Needs import (imagemagick,
# deps/assets.txt) and xdotool.
cmake --build "$build" --target vovedad-resultat
sh "$here/tools/demo-results.sh" > "$game/Res.zub"
view() { # KEYS NAME
    sh "$here/tests/on-desktop.sh" 1280x800 sh -c '
        "$1" "$2" & pid=$!
        for _ in $(seq 100); do
            xwininfo -root -tree | grep -q "Vovedad + resultat\": (\"vovedad-resultat\"" && break
            sleep 0.1
        done
        sleep 1
        [ -z "$3" ] || { xdotool key $3; sleep 0.5; }
        import -window root "$4"
        kill $pid' sh "$build/viewer/vovedad-resultat" "$game/Res.zub" "$1" "$out/$2"
    echo "$2: 1280x800, the results view"
}
view "" results-view.png
view Down results-child.png
