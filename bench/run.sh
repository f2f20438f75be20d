#!/bin/sh
# Builds the benchmarks in Release and runs them on the disk the project lives on.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh" build

build="$here/build/bench"
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" --target bench_results
"$build/bench/bench_results" "$build"
