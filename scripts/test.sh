#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "${BUILD_DIR:-$root/build}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 --timeout 300
# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer (a second build,
# with clang), then the fuzz targets' seeds and a minute of fuzzing each.
# LENTAR_SANITIZE=0 leaves them out of a quick run on a developer's machine.
if [ "${LENTAR_SANITIZE:-1}" != 0 ]; then
  "$root/scripts/sanitize.sh"
  "$root/scripts/fuzz.sh"
fi
