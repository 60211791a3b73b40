#!/usr/bin/env bash
# CI job: build the libFuzzer targets (clang 16, ASan and UBSan), replay every target's
# regressions (fuzz/regressions/<target>/ and those fuzz/regressions/make.py writes), check
# that a hang fails a run, then run each target for a bounded time from corpora seeded by the
# repository's INI texts and scenarios. Any crash, hang (10 s per input), leak, sanitizer
# report or broken property fails the job; the input is kept under build/fuzz/artifacts/.
# The INI target also fails on a load slower than TARSIVEL_FUZZ_LOAD_MS (default 5000, in the
# instrumented build, with the tenth of the pattern budgets it gives a load), and says which of
# its loads was the slowest.
# TARSIVEL_FUZZ_SECONDS sets the time per target (default 60); TARSIVEL_FUZZ_PARALLEL how many
# targets run at once (default 2); TARSIVEL_FUZZ_TARGETS which targets are fuzzed (default all;
# every target's regressions are replayed whatever it says).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

seconds="${TARSIVEL_FUZZ_SECONDS:-60}"
export TARSIVEL_FUZZ_LOAD_MS="${TARSIVEL_FUZZ_LOAD_MS:-5000}"
parallel="${TARSIVEL_FUZZ_PARALLEL:-2}"
build="$root/build/fuzz"
configure fuzz -DTARSIVEL_FUZZ_LOAD_MS="$TARSIVEL_FUZZ_LOAD_MS"
ninja -C "$build" tarsivel_fuzzers >/dev/null

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
mkdir -p "$build/artifacts" "$build/logs"

# Inputs up to 64 KB for the text readers: the long lines that once overflowed the stack are
# 20 K to 40 K characters. Without -len_control=0 libFuzzer starts at the largest seed (about
# 10 KB) and, in a run of minutes, barely grows past it. The other targets take libFuzzer's
# default, their largest seed.
max_len() {
  case "$1" in
    ini | keyword | effect | scenario) echo "-max_len=65536 -len_control=0" ;;
  esac
}

run() {
  local target="$1" seconds="$2"
  local corpus="$build/corpus/$target"
  # The working corpus grows from run to run; the seeds are merged in each time.
  mkdir -p "$corpus"
  cp -n "$build/corpus/seed/$target/"* "$corpus/" 2>/dev/null || true
  local status=0
  # shellcheck disable=SC2046
  "$build/bin/tarsivel-fuzz-$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 $(max_len "$target") \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" "$corpus" \
    >"$build/logs/$target.log" 2>&1 || status=$?
  local runs coverage
  runs="$(grep -aEo '^stat::number_of_executed_units: *[0-9]+' "$build/logs/$target.log" | grep -Eo '[0-9]+$' || echo 0)"
  coverage="$(grep -aE '^#[0-9]+' "$build/logs/$target.log" | tail -1 | grep -Eo 'cov: [0-9]+ ft: [0-9]+' || true)"
  local slowest=""
  if [[ "$target" == ini ]]; then
    slowest="$(grep -aEo '^load: [0-9.]+' "$build/logs/$target.log" | awk '{ if ($2 > max) max = $2 } END { if (NR) printf ", slowest load %.0f ms", max }')"
  fi
  if ((status == 0)); then
    echo "fuzz $target: passed, $runs inputs in ${seconds}s, ${coverage:-no coverage line}$slowest"
  else
    echo "fuzz $target: FAILED (exit $status), log $build/logs/$target.log"
    grep -aE 'ERROR|SUMMARY|tarsivel fuzz|^\*\*\*' "$build/logs/$target.log" | head -20 || true
  fi
  return "$status"
}

# Every target's regressions, each input once.
run_tests fuzz -j"$parallel" --output-on-failure -L regressions

# A run must fail on a hang as on a crash: the stalling target, with the same flags.
if run stall 30 >/dev/null; then
  echo "fuzz: a run over a target that hangs passed; the timeout does not fail the job"
  exit 1
fi
grep -aq 'ERROR: libFuzzer: timeout' "$build/logs/stall.log" || { echo "fuzz: the stalling run failed, but not on its timeout"; exit 1; }
echo "fuzz: a hang fails the run (checked with the stalling target)"
rm -f "$build/artifacts/stall-"*

status=0
read -r -a targets <<<"${TARSIVEL_FUZZ_TARGETS:-ini keyword effect pattern address scenario pe}"
for ((i = 0; i < ${#targets[@]}; i += parallel)); do
  pids=()
  for target in "${targets[@]:i:parallel}"; do
    run "$target" "$seconds" &
    pids+=("$!")
  done
  for pid in "${pids[@]}"; do
    wait "$pid" || status=1
  done
done
exit "$status"
