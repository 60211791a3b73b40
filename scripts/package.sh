#!/usr/bin/env bash
# Builds the windows preset and writes the release archive build/package/Tarsivel-<version>.zip:
# its root is the game's Data folder (SKSE/Plugins/Tarsivel.dll and SKSE/Plugins/Tarsivel.ini),
# and <version> is the one in the DLL's version resource.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"

build="$root/build/windows"
cmake --preset windows -S "$root" >/dev/null
ninja -C "$build" -j"${TARSIVEL_JOBS:-$(nproc)}" Tarsivel
cmake -DDLL="$build/bin/Tarsivel.dll" -DINI="$root/data/Tarsivel.ini" -DOUT_DIR="$root/build/package" \
  -P "$root/cmake/TarsivelPackage.cmake"
