#!/usr/bin/env bash
# Builds the windows preset and writes the release archives into build/package, named after the
# version in the DLL's version resource:
#   Tarsivel-<version>.zip        for players: its root is the game's Data folder
#                                 (SKSE/Plugins/Tarsivel.dll and Tarsivel.ini), and Tarsivel-README.txt
#   Tarsivel-<version>-pdb.zip    SKSE/Plugins/Tarsivel.pdb, for crash loggers
#   Tarsivel-tools-<version>.zip  for mod authors: tarsivel-sim.exe with everything it needs
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build="$root/build/windows"
configure windows
ninja -C "$build" -j"${TARSIVEL_JOBS:-$(nproc)}" Tarsivel tarsivel-sim
cmake -DBIN="$build/bin" -DSOURCE_DIR="$root" -DOUT_DIR="$root/build/package" \
  -DSTRIP="$(sed -n 's/^CMAKE_STRIP:[A-Z]*=//p' "$build/CMakeCache.txt")" -P "$root/cmake/TarsivelPackage.cmake"
