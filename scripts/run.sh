#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program against the virtual meter.
# The demo runs in the data directory run/ with a configuration of its own there
# (run/config/Kovrel/Lentar-1-2.conf) whose COM1 is the virtual meter; the meter keeps
# what was programmed into it in run/meter-state.json from one run to the next.
set -euo pipefail
# --sql: production-database mode against a seeded SQLite file, in run/sql/ (sql-demo.sh).
sql=false
if [ "${1:-}" = "--sql" ]; then sql=true; shift; fi
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build=${BUILD_DIR:-$root/build}
data=$root/run
mkdir -p "$data/config/Kovrel"
link=$data/meter
conf=$data/config/Kovrel/Lentar-1-2.conf
if $sql; then
  data=$root/run/sql link=$root/run/sql/meter conf=$data/config/Kovrel/Lentar-1-2.conf
  "$root/scripts/sql-demo.sh" "$build" "$data" "$link"
fi
if ! grep -q '^\[Ports\]' "$conf" 2>/dev/null; then
  printf 'Port=1\n\n[Ports]\nCOM1=%s\n' "$link" >> "$conf"
fi

"$build/tools/meter-sim/meter-sim" --link "$link" --state "$data/meter-state.json" &
sim=$!
trap 'kill $sim 2>/dev/null; wait $sim 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done
echo "Virtual meter on $link (COM1). Connect with «Установить»."

cd "$data"
export XDG_CONFIG_HOME=$data/config
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting under Xvfb (nothing will be visible)."
  xvfb-run -a "$build/lentar"
else
  "$build/lentar"
fi
