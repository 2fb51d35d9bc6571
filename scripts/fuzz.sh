#!/usr/bin/env bash
# Replays each fuzz target's seed corpus (fuzz/corpus/<target>/) and then lets it
# search for a fixed time ($FUZZ_SECONDS, a minute by default). Needs the targets
# built by scripts/sanitize.sh (build-asan/, or $ASAN_BUILD_DIR). A finding stops the
# run; the input that caused it is kept in $FUZZ_ARTIFACTS (default build-asan/fuzz-findings).
# Arguments name the targets to run (default: all).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ASAN_BUILD_DIR:-$root/build-asan}
seconds=${FUZZ_SECONDS:-60}
findings=${FUZZ_ARTIFACTS:-$build/fuzz-findings}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(reply meter_sim dbf config)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$findings"
for target in "${targets[@]}"; do
  program="$build/fuzz/fuzz_$target"
  seeds="$root/fuzz/corpus/$target"
  log="$findings/$target.log"
  # New inputs go to a scratch corpus; the seeds in the repository stay as they are.
  scratch=$(mktemp -d)
  echo "== fuzz_$target: replaying $(find "$seeds" -type f | wc -l) seeds, then ${seconds} s"
  if ! "$program" -runs=0 -artifact_prefix="$findings/$target-" "$seeds" >"$log" 2>&1 \
     || ! "$program" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
          -artifact_prefix="$findings/$target-" "$scratch" "$seeds" >>"$log" 2>&1; then
    rm -rf "$scratch"
    tail -n 60 "$log" >&2
    echo "fuzz_$target found a fault; the input is in $findings, the log in $log" >&2
    exit 1
  fi
  rm -rf "$scratch"
  grep -E '^stat::(number_of_executed_units|new_units_added)' "$log" | tr '\n' ' '
  echo
done
