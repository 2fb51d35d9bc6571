#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "${BUILD_DIR:-$root/build}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 --timeout 300
# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer, then the fuzz
# targets' seeds and a minute of fuzzing each (LENTAR_SKIP_SANITIZE=1 leaves both out).
if [ -z "${LENTAR_SKIP_SANITIZE:-}" ]; then
  "$root/scripts/sanitize.sh"
  "$root/scripts/fuzz.sh"
fi
