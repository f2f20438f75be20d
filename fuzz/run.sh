#!/bin/sh
# A long fuzzing run: builds the fuzz preset and runs every fuzzer at once for the given number
# of seconds (600 unless given). What they find stays in build/fuzz/fuzz/*.run/.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
"$here/scripts/install-deps.sh" build game test
cd "$here"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
VOVEDAD_FUZZ_SECONDS=$seconds ctest --preset fuzz --parallel 3 --timeout $((seconds + 300))
