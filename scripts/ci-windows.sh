#!/usr/bin/env bash
# The Windows job: cross-builds the windows preset (Tarsivel.dll and the Windows suite) with
# mingw-w64 and runs the suite under Wine, in a prefix of the build's own. A warm wineserver
# is started first and stopped at the end: without it each test pays Wine's start-up, and
# test discovery can hang on the pipes a cold server inherits.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"

build="$root/build/windows"
jobs="${TARSIVEL_JOBS:-$(nproc)}"

cmake --preset windows -S "$root" >/dev/null
ninja -C "$build" -j"$jobs"

export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
wine64="$(command -v wine64 || echo /usr/lib/wine/wine64)"
stop() { wineserver -k >/dev/null 2>&1 </dev/null || true; }
mkdir -p "$WINEPREFIX"
trap stop EXIT
wineserver -p </dev/null >/dev/null 2>&1
"$wine64" wineboot --init </dev/null >/dev/null 2>&1

ctest --test-dir "$build" -j"$jobs" --output-on-failure
