#!/usr/bin/env bash
# Set up, build the Release plug-in and loader, and run the simulated game with the plug-in
# and the shipped settings. Extra arguments go to tarsivel-sim (see --help).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"

build="$root/build/release"
cmake --preset release -S "$root" >/dev/null
ninja -C "$build" -j"$(nproc)" Tarsivel tarsivel-sim

run="$build/run"
mkdir -p "$run/Documents" "$run/game"
args=(--documents "$run/Documents" --game-dir "$run/game")
if [[ -f "$root/data/Tarsivel.ini" ]]; then
  args+=(--ini "$root/data/Tarsivel.ini")
fi

status=0
"$build/bin/tarsivel-sim" "${args[@]}" "$@" || status=$?
log="$run/Documents/My Games/Skyrim Special Edition/SKSE/Tarsivel.log"
if [[ -f "$log" ]]; then
  echo "--- $log"
  cat "$log"
fi
exit "$status"
