#!/usr/bin/env bash
# Set up, build the Release plug-in and tarsivel-sim, and run it.
#   scripts/run.sh                  plays the default scenario (data/scenarios/default.json) with
#                                   the shipped settings (data/Tarsivel.ini): what the game did
#   scripts/run.sh run|draw ...     a mod author's command (see docs/scenarios.md)
#   scripts/run.sh check|nodes ...
#   scripts/run.sh --OPTION ...     the plain loader with the shipped settings (see --help)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build="$root/build/release"
configure release
# Quiet unless it fails, so that the report is all the output.
if ! ninja -C "$build" -j"$(nproc)" Tarsivel tarsivel-sim >"$build/run-build.log" 2>&1; then
  cat "$build/run-build.log"
  exit 1
fi
sim="$build/bin/tarsivel-sim"

run="$build/run"
mkdir -p "$run/Documents" "$run/game"
places=(--documents "$run/Documents" --game-dir "$run/game")
# The Steam game's log folder, or the GOG game's (runtime 1.6.1179.1); a run writes one of them.
logs=("$run/Documents/My Games/Skyrim Special Edition/SKSE/Tarsivel.log"
  "$run/Documents/My Games/Skyrim Special Edition GOG/SKSE/Tarsivel.log")

command="${1:-run}"
case "$command" in
  run | draw)
    (($#)) && shift
    exec "$sim" "$command" "${places[@]}" "$@"
    ;;
  check | nodes)
    exec "$sim" "$@"
    ;;
esac

args=("${places[@]}")
if [[ -f "$root/data/Tarsivel.ini" ]]; then
  args+=(--ini "$root/data/Tarsivel.ini")
fi
# Only this run's log is shown: a plug-in the loader refused writes none, and an earlier one
# would say it loaded.
rm -f "${logs[@]}"
status=0
"$sim" "${args[@]}" "$@" || status=$?
for log in "${logs[@]}"; do
  if [[ -f "$log" ]]; then
    echo "--- $log"
    cat "$log"
  fi
done
exit "$status"
