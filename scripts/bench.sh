#!/usr/bin/env bash
# Set up, build the Release benchmark program and run it: every benchmark, then the table of
# Tarsivel's figures beside their baselines with the ratios. Extra arguments go to
# tarsivel-bench (Google Benchmark's options, e.g. --benchmark_filter=Impact).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build="$root/build/release"
configure release
# Four jobs unless told otherwise: the figures are ratios within one run, and a shared
# machine builds and measures more evenly without a build at full width beside it.
ninja -C "$build" -j"${TARSIVEL_JOBS:-4}" tarsivel-bench

# The impact on Windows with its debugger lines on and off (bench/wine): the windows build's
# program, run under Wine by tarsivel-bench in the build's own prefix.
windows="$root/build/windows"
configure windows
ninja -C "$windows" -j"${TARSIVEL_JOBS:-4}" tarsivel_wine_bench
export TARSIVEL_WINE_BENCH="$windows/bin/tarsivel_wine_bench.exe"
export TARSIVEL_WINE64="$(command -v wine64 || echo /usr/lib/wine/wine64)"
export WINEPREFIX="$windows/wineprefix" WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"
status=0
# With address randomisation off, inherited by the Wine it starts (cmake/mingw-w64-x86_64.cmake
# says why Wine needs it).
setarch x86_64 -R "$build/bin/tarsivel-bench" "$@" || status=$?
WINEPREFIX="$windows/wineprefix" wineserver -k >/dev/null 2>&1 </dev/null || true
exit "$status"
