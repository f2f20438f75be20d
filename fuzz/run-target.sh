#!/bin/sh
# Runs one fuzzer for VOVEDAD_FUZZ_SECONDS seconds (5 unless set) from its committed seeds.
# What it finds goes to a working corpus in the build tree, never among the seeds; an input that
# fails is saved there too, and its path is in the output.
# Usage: run-target.sh FUZZER SEEDS WORK [libFuzzer options]
set -eu
fuzzer=$1 seeds=$2 work=$3
shift 3
mkdir -p "$work/corpus"
exec "$fuzzer" -max_total_time="${VOVEDAD_FUZZ_SECONDS:-5}" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/" "$@" "$work/corpus" "$seeds"
