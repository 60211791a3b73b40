#!/usr/bin/env bash
# Set up, build everything (Debug), and run every test; then the other CI jobs: the suite
# under the sanitizers, the stress tests under ThreadSanitizer, each fuzzer for a bounded time,
# the leak check of full simulated runs, and the Windows build with its suite under Wine
# (scripts/ci-*.sh). Ends with ctest's summary line of the Debug suite. TARSIVEL_TESTS_ONLY=1
# runs the Debug suite alone.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build="$root/build/debug"
configure debug
ninja -C "$build" -j"$(nproc)"

output="$build/ctest-output.txt"
status=0
run_tests debug -j"$(nproc)" --output-on-failure 2>&1 | tee "$output" || status=$?

if [[ "${TARSIVEL_TESTS_ONLY:-0}" != 1 ]]; then
  echo
  for job in sanitize stress fuzz leaks windows; do
    start=$SECONDS
    "$root/scripts/ci-$job.sh" || status=1
    echo "ci-$job: $((SECONDS - start)) s"
  done
fi
echo
grep -E '^[0-9]+% tests passed' "$output" || echo "ctest printed no summary (exit $status)"
exit "$status"
