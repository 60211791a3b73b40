#!/usr/bin/env bash
# CI job: build the libFuzzer targets (clang 16, ASan and UBSan) and run each for a bounded
# time from corpora seeded by the repository's INI texts. Any crash, hang (10 s per input),
# leak, sanitizer report or broken property fails the job; the input is kept under
# build/fuzz/artifacts/. TARSIVEL_FUZZ_SECONDS sets the time per target (default 60).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"

seconds="${TARSIVEL_FUZZ_SECONDS:-60}"
build="$root/build/fuzz"
cmake --preset fuzz -S "$root" >/dev/null
ninja -C "$build" tarsivel_fuzzers >/dev/null

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
mkdir -p "$build/artifacts" "$build/logs"

run() {
  local target="$1"
  local corpus="$build/corpus/$target"
  # The working corpus grows from run to run; the seeds are merged in each time.
  mkdir -p "$corpus"
  cp -n "$build/corpus/seed/$target/"* "$corpus/" 2>/dev/null || true
  local status=0
  "$build/bin/tarsivel-fuzz-$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" "$corpus" \
    >"$build/logs/$target.log" 2>&1 || status=$?
  local runs
  runs="$(grep -Eo '^stat::number_of_executed_units: *[0-9]+' "$build/logs/$target.log" | grep -Eo '[0-9]+$' || echo 0)"
  if ((status == 0)); then
    echo "fuzz $target: passed, $runs inputs in ${seconds}s"
  else
    echo "fuzz $target: FAILED (exit $status), log $build/logs/$target.log"
    grep -E 'ERROR|SUMMARY|tarsivel fuzz|^\*\*\*' "$build/logs/$target.log" | head -20 || true
  fi
  return "$status"
}

# Two at a time: a 2-core machine runs every target within twice the time of one.
status=0
targets=(ini keyword effect pattern address)
for ((i = 0; i < ${#targets[@]}; i += 2)); do
  pids=()
  for target in "${targets[@]:i:2}"; do
    run "$target" &
    pids+=("$!")
  done
  for pid in "${pids[@]}"; do
    wait "$pid" || status=1
  done
done
exit "$status"
