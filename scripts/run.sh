#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program in the data directory run/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build=${BUILD_DIR:-$root/build}
data=$root/run
mkdir -p "$data"
cd "$data"
exec "$build/lentar"
