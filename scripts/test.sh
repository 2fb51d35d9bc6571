#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "${BUILD_DIR:-$root/build}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 --timeout 300
# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer, then the fuzz
# targets' seeds and a minute of fuzzing each: with LENTAR_SANITIZE=1 (a second full
# build with clang; not yet part of every run).
if [ -n "${LENTAR_SANITIZE:-}" ]; then
  "$root/scripts/sanitize.sh"
  "$root/scripts/fuzz.sh"
fi
