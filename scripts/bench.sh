#!/usr/bin/env bash
# Builds and runs the benchmark (tools/bench): the real window against the virtual
# meter pacing at 4800 baud, after the minimal poller against the same meter.
# BENCH_SECONDS sets each polling measurement (30 s). BENCH_BENCH=1 adds the bench's
# figures (eight positions, the conveyor with and without the read-back, ten quick
# rounds on eight, a gapless line of 25, thirty-two polling; about eight minutes more),
# BENCH_BENCH=pace only the last three, BENCH_BENCH=only
# runs them without the others. The window draws on an X server
# as on an operator's desktop (xcb under Xvfb; BENCH_PLATFORM=offscreen skips real
# painting). Run on an otherwise quiet machine; other load shows in every figure, the
# ratios to the minimal poller, taken in one run, least.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target lentar-bench lentar-minimal-poller meter-sim
# The bench works in a directory of its own beside the build, on the same disk.
cd "$build"
if [ "${BENCH_PLATFORM:-xcb}" = xcb ]; then
  exec env QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1920x1080x24" "$build/tools/bench/lentar-bench"
fi
QT_QPA_PLATFORM=$BENCH_PLATFORM exec "$build/tools/bench/lentar-bench"
