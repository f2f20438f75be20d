#!/bin/sh
# Installs what is missing, builds, and runs the whole suite headless.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/install-deps.sh" build game test

# Style is mechanical: code that clang-format would change fails the suite.
find "$here" -path "$here/build" -prune -o \( -name '*.cpp' -o -name '*.h' \) -print \
    | xargs clang-format --dry-run --Werror

build="$here/build/ci"
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOVEDAD_WERROR=ON >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
