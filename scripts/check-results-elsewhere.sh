#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the game as ./test.sh's ci build, but with the results file at an absolute path in a
# new empty folder (VOVEDAD_RESULTS_FILE), runs the whole suite there, and checks that the suite
# left that folder empty and wrote no results file anywhere else: not in the player's game
# folder, not in the build tree. Not part of ./test.sh: the tests that start the game take turns
# with the one file, which makes the run about as long as the whole suite. Extra arguments go to
# ctest; VOVEDAD_ELSEWHERE_BUILD sets the build folder (build/results-elsewhere).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${VOVEDAD_ELSEWHERE_BUILD:-$here/build/results-elsewhere}
place=$(mktemp -d)
results="$place/Res.zub"
name=$(basename "$results")
case "${XDG_DATA_HOME:-}" in
/*) game="$XDG_DATA_HOME/vovedad" ;;
*) game="$HOME/.local/share/vovedad" ;;
esac

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOVEDAD_WERROR=ON \
    -DVOVEDAD_RESULTS_FILE="$results" >/dev/null
cmake --build "$build" --parallel "$(nproc)"

stamp="$build/results-elsewhere.stamp"
touch "$stamp"
sleep 1
status=0
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" "$@" || status=$?

echo "== what the suite left"
left=$(find "$place" -mindepth 1)
if [ -n "$left" ]; then
    echo "FAIL: left in $place: $left"
    status=1
else
    echo "$place: empty again"
fi
elsewhere=$(find "$game" "$build" -newer "$stamp" \( -name "$name" -o -name ".$name.*" \) 2>/dev/null || true)
if [ -n "$elsewhere" ]; then
    echo "FAIL: results files written outside $place: $elsewhere"
    status=1
else
    echo "no $name written in $game or $build"
fi
rmdir "$place" 2>/dev/null || true
exit "$status"
