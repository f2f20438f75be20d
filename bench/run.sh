#!/bin/sh
# Builds the game and the benchmarks in Release and prints the benchmark table: the game beside
# a bare Qt window and beside the same window with the mixer open, on a virtual X server.
# Options go to bench_table: --runs N (default 21), --idle-seconds S (default 30),
# --game PATH measures another build of the game.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh" build game bench

build="$here/build/bench"
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)" \
    --target vovedad bench_table bench_bare bench_sound benchhook

# A server of our own on a free display, without a window manager, so that nothing but the
# programs measured draws or moves windows.
display=99
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do
    display=$((display + 1))
done
Xvfb ":$display" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || :' EXIT INT TERM
tries=0
until [ -e "/tmp/.X11-unix/X$display" ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || { echo "Xvfb did not start" >&2; exit 1; }
    sleep 0.05
done

work="$build/bench-work"
rm -rf "$work"
DISPLAY=":$display" "$build/bench/bench_table" \
    --game "$build/vovedad" --bare "$build/bench/bench_bare" --sound "$build/bench/bench_sound" \
    --hook "$build/bench/libbenchhook.so" --sounds "$here/assets/sounds" --work "$work" "$@"
rm -rf "$work"
