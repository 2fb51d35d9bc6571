#!/usr/bin/env bash
# Replays each fuzz target's seed corpus (fuzz/corpus/<target>/) and then lets it
# search for a fixed time ($FUZZ_SECONDS, a minute by default), $FUZZ_JOBS targets at
# once (one per core by default). Needs the targets built by scripts/sanitize.sh
# (build-asan/, or $ASAN_BUILD_DIR). A finding fails the run; the input that caused it
# is kept in $FUZZ_ARTIFACTS (default build-asan/fuzz-findings) beside the target's log.
# Arguments name the targets to run (default: all).
# The search starts from a fixed random seed ($FUZZ_SEED, 1 by default), so a run on
# an unchanged tree explores the same inputs and a CI result can be replayed; set
# FUZZ_SEED=0 for a fresh seed each run when searching longer for new faults.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ASAN_BUILD_DIR:-$root/build-asan}
seconds=${FUZZ_SECONDS:-60}
seed=${FUZZ_SEED:-1}
parallel=${FUZZ_JOBS:-$(nproc)}
findings=${FUZZ_ARTIFACTS:-$build/fuzz-findings}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(reply engine meter_sim dbf config rtf csv)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$findings"

fuzz_one() {
  local target=$1 program="$build/fuzz/fuzz_$1" seeds="$root/fuzz/corpus/$1" log="$findings/$1.log" scratch status=0
  # New inputs go to a scratch corpus; the seeds in the repository stay as they are.
  scratch=$(mktemp -d)
  "$program" -runs=0 -artifact_prefix="$findings/$target-" "$seeds" >"$log" 2>&1 \
    && "$program" -max_total_time="$seconds" -seed="$seed" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
         -artifact_prefix="$findings/$target-" "$scratch" "$seeds" >>"$log" 2>&1 || status=1
  rm -rf "$scratch"
  if [ $status -ne 0 ]; then
    tail -n 60 "$log" >&2
    echo "fuzz_$target found a fault; the input is in $findings, the log in $log" >&2
    return 1
  fi
  echo "fuzz_$target: $(find "$seeds" -type f | wc -l) seeds replayed, then ${seconds} s:" \
    "$(grep -E '^stat::(number_of_executed_units|new_units_added)' "$log" | tr '\n' ' ')"
}

failed=0
batch=()
for target in "${targets[@]}"; do
  fuzz_one "$target" &
  batch+=($!)
  if [ ${#batch[@]} -ge "$parallel" ]; then
    for pid in "${batch[@]}"; do wait "$pid" || failed=1; done
    batch=()
  fi
done
for pid in "${batch[@]}"; do wait "$pid" || failed=1; done
exit $failed
