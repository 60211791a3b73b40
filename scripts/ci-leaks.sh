#!/usr/bin/env bash
# CI job: full simulated runs free of leaks. The loader and the plug-in are built with
# AddressSanitizer (whose LeakSanitizer checks at exit) and run: the load with the shipped INI,
# every shipped scenario, the INI checker, the pictures, and make-game and the doctor over the
# folder it writes. Any leak, sanitizer report or
# failed run fails the job.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build="$root/build/asan"
configure asan
ninja -C "$build" Tarsivel tarsivel-sim >/dev/null

# One runtime: the loader and the plug-in share the loader's shared ASan runtime.
if ! ldd "$build/bin/Tarsivel.so" | grep -q libasan; then
  echo "leaks: the plug-in does not use the shared AddressSanitizer runtime" >&2
  exit 1
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:exitcode=23"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
sim="$build/bin/tarsivel-sim"
ini="$root/data/Tarsivel.ini"

status=0
runs=0
check() {
  local name="$1"
  shift
  local dir="$work/$runs"
  mkdir -p "$dir/Documents" "$dir/game"
  runs=$((runs + 1))
  local code=0
  "$sim" "$@" --documents "$dir/Documents" --game-dir "$dir/game" >"$dir/out.txt" 2>&1 || code=$?
  if ((code != 0)) || grep -qE 'LeakSanitizer|AddressSanitizer|runtime error' "$dir/out.txt"; then
    echo "leaks: $name FAILED (exit $code)"
    grep -E 'ERROR|SUMMARY|runtime error' "$dir/out.txt" | head -20 || tail -20 "$dir/out.txt"
    status=1
  else
    echo "leaks: $name clean"
  fi
}

check "load with the shipped INI" --ini "$ini"
check "load on runtime 1.5.97" --ini "$ini" --runtime 1.5.97.0
for scenario in "$root"/data/scenarios/*.json; do
  check "scenario $(basename "$scenario")" run "$scenario"
done
check "picture" draw --ini "$ini" -o "$work/picture.svg"
check "picture of a scenario's actor" draw --scenario "$root/data/scenarios/default.json" --actor chief -o "$work/chief.svg"

# make-game writes a game folder and the doctor reads it; neither takes the loader's folders.
plain() {
  local name="$1"
  shift
  if "$sim" "$@" >"$work/plain.txt" 2>&1 && ! grep -qE 'LeakSanitizer|AddressSanitizer|runtime error' "$work/plain.txt"; then
    echo "leaks: $name clean"
  else
    echo "leaks: $name FAILED"
    head -20 "$work/plain.txt"
    status=1
  fi
}
# The checker takes no game folder; it only reads the INI.
plain "INI check" check "$ini"
plain "make-game" make-game "$work/folder" --runtime 1.7.99.0 --site-layout moved --plugin "$build/bin/Tarsivel.so"
plain "doctor" doctor "$work/folder"
plain "doctor --json" doctor "$work/folder" --json
exit "$status"
