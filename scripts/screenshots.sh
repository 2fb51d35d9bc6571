#!/usr/bin/env bash
# Renders every page of the window and the other windows offscreen at an 11 pt font
# into docs/screenshots/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/build.sh" --target window-screenshots
"$build/tests/window-screenshots" "$root/docs/screenshots"
