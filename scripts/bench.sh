#!/usr/bin/env bash
# Builds and runs the benchmark (tools/bench): the real window against the virtual
# meter pacing at 4800 baud. BENCH_SECONDS sets the polling measurement (30 s).
# Run on an otherwise quiet machine; other load shows in every figure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target lentar-bench meter-sim
# The bench works in a directory of its own beside the build, on the same disk.
cd "$build"
exec "$build/tools/bench/lentar-bench"
