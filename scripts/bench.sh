#!/usr/bin/env bash
# Set up, build the Release benchmark program and run it: every benchmark, then the table of
# Tarsivel's figures beside their baselines with the ratios. Extra arguments go to
# tarsivel-bench (Google Benchmark's options, e.g. --benchmark_filter=Impact).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"

build="$root/build/release"
cmake --preset release -S "$root" >/dev/null
# Four jobs unless told otherwise: the figures are ratios within one run, and a shared
# machine builds and measures more evenly without a build at full width beside it.
ninja -C "$build" -j"${TARSIVEL_JOBS:-4}" tarsivel-bench
exec "$build/bin/tarsivel-bench" "$@"
