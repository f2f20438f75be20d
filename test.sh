#!/bin/sh
# Installs what is missing, builds, and runs the whole suite headless three ways: as the game
# is built (build/ci), under the address and undefined-behaviour sanitizers (the asan preset),
# and each fuzzer for a few seconds (the fuzz preset; VOVEDAD_FUZZ_SECONDS sets how many).
# Extra arguments go to every ctest run, for example -R mainwindow.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/install-deps.sh" build game test

# Style is mechanical: code that clang-format would change fails the suite.
find "$here" -path "$here/build" -prune -o \( -name '*.cpp' -o -name '*.h' \) -print \
    | xargs clang-format --dry-run --Werror

cd "$here"
for preset in ci asan fuzz; do
    [ -f "build/$preset/build.ninja" ] || cmake --preset "$preset" >/dev/null
done
cmake --build --preset ci --parallel "$(nproc)"
cmake --build --preset asan --parallel "$(nproc)"
cmake --build --preset fuzz --parallel "$(nproc)"

echo "== the suite"
ctest --preset ci --parallel "$(nproc)" "$@"
# Games racing and killed mid-save (label slow) test timing and the file system, not memory;
# under the sanitizers they would take minutes, so they run in the first pass only.
echo "== the suite under the sanitizers"
ctest --preset asan --parallel "$(nproc)" -LE slow "$@"
echo "== the fuzzers"
VOVEDAD_FUZZ_SECONDS="${VOVEDAD_FUZZ_SECONDS:-3}" ctest --preset fuzz --parallel 3 "$@"
