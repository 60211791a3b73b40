#!/usr/bin/env bash
# Set up, build everything (Debug), and run every test; ends with ctest's summary line.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"

build="$root/build/debug"
cmake --preset debug -S "$root" >/dev/null
ninja -C "$build" -j"$(nproc)"

output="$build/ctest-output.txt"
status=0
ctest --test-dir "$build" -j"$(nproc)" --output-on-failure 2>&1 | tee "$output" || status=$?
echo
grep -E '^[0-9]+% tests passed' "$output" || echo "ctest printed no summary (exit $status)"
exit "$status"
