#!/usr/bin/env bash
# Set up, build the Release benchmark program and run it: every benchmark, then the table of
# Tarsivel's figures beside their baselines with the ratios. Extra arguments go to
# tarsivel-bench (Google Benchmark's options, e.g. --benchmark_filter=Impact).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"

build="$root/build/release"
cmake --preset release -S "$root" >/dev/null
ninja -C "$build" -j"$(nproc)" tarsivel-bench
exec "$build/bin/tarsivel-bench" "$@"
