#!/usr/bin/env bash
# CI job: the whole test suite under AddressSanitizer with UndefinedBehaviorSanitizer (preset
# asan: leaks checked at each program's exit, any report fatal), then under ThreadSanitizer
# (preset tsan; tests/stress/tsan.supp lists the races that are so by design). Ends with
# each ctest's summary line.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
jobs="$(nproc)"

status=0
for preset in asan tsan; do
  build="$root/build/$preset"
  configure "$preset"
  ninja -C "$build" -j"$jobs" >/dev/null
  output="$build/ctest-output.txt"
  code=0
  run_tests "$preset" -j"$jobs" >"$output" 2>&1 || code=$?
  grep -E '^\s+[0-9]+ - .*\((Failed|Subprocess aborted|Timeout|SEGFAULT|Exception|Not Run)\)' "$output" || true
  echo "$preset: $(grep -E '^[0-9]+% tests passed' "$output" || echo "ctest printed no summary (exit $code)")"
  ((code == 0)) || status=1
done
exit "$status"
