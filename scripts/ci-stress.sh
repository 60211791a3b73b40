#!/usr/bin/env bash
# CI job: the concurrency tests (label "concurrency") under ThreadSanitizer, each run
# TARSIVEL_STRESS_REPEAT times (default 5) so that rarer interleavings get their turn.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build="$root/build/tsan"
configure tsan
ninja -C "$build" -j"$(nproc)" tarsivel_stress_tests >/dev/null
output="$build/ctest-stress-output.txt"
code=0
run_tests tsan -L concurrency --repeat until-fail:"${TARSIVEL_STRESS_REPEAT:-5}" --output-on-failure \
  >"$output" 2>&1 || code=$?
((code == 0)) || cat "$output"
echo "stress: $(grep -E '^[0-9]+% tests passed' "$output" || echo "ctest printed no summary (exit $code)")"
exit "$code"
