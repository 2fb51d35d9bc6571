#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program against the virtual meter.
# The demo runs in the data directory run/ with a configuration of its own there
# (run/config/Kovrel/Lentar-1-2.conf) whose COM1 is the virtual meter; the meter keeps
# what was programmed into it in run/meter-state.json from one run to the next.
set -euo pipefail
# --sql: production-database mode against a seeded SQLite file, in run/sql/ (sql-demo.sh).
# --bench: four more virtual meters, numbers 1001 to 1004, on COM3 to COM6, which are
# the positions of the bench (menu «Связь» → «Стенд…»).
sql=false
bench=false
while [ $# -gt 0 ]; do
  case "$1" in
    --sql) sql=true; shift ;;
    --bench) bench=true; shift ;;
    *) break ;;
  esac
done
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
# Only the program and the virtual meter: the test suite is not needed to run them.
echo "Building the program and the virtual meter (the first build takes a few minutes)..."
targets=(lentar meter-sim scanner-sim)
$sql && targets+=(lentar-db)
"$root/scripts/build.sh" --target "${targets[@]}"
build=${BUILD_DIR:-$root/build}
data=$root/run
mkdir -p "$data/config/Kovrel"
link=$data/meter
conf=$data/config/Kovrel/Lentar-1-2.conf
if $sql; then
  data=$root/run/sql link=$root/run/sql/meter conf=$data/config/Kovrel/Lentar-1-2.conf
  "$root/scripts/sql-demo.sh" "$build" "$data" "$link"
fi
# Every run points the meter port at the virtual meter: `Port=1` and `[Ports] COM1=`
# are rewritten (a port chosen in an earlier run is saved at close and would otherwise
# leave this one timing out); every other line stays as it is.
touch "$conf"
awk -v link="$link" '
  function put(line) { out = out line "\n" }
  /^\[.*\]$/ {
    section = substr($0, 2, length($0) - 2)
    put($0)
    if (section == "General" && !port) { put("Port=1"); port = 1 }
    if (section == "Ports" && !com) { put("COM1=" link); com = 1 }
    next
  }
  (section == "" || section == "General") && /^Port=/ { next }
  section == "Ports" && /^COM1=/ { next }
  { put($0) }
  END {
    if (!com) put("\n[Ports]\nCOM1=" link)
    if (!port) printf "Port=1\n"
    printf "%s", out
  }
' "$conf" > "$conf.new"
mv "$conf.new" "$conf"

# The virtual scanner is COM2; it is used in production-database mode.
scanner=$data/scanner
if ! grep -q '^COM2=' "$conf"; then
  sed -i "/^\[Ports\]/a COM2=$scanner" "$conf"
fi
grep -q '^Scaner=' "$conf" || sed -i "1i Scaner=2" "$conf"
cp -u "$root/assets/Help_lentar_3dm.rtf" "$data/"

# The bench: COM3..COM6 and [Bench] are rewritten on every run with --bench; a line of
# one meter present for a day gives each virtual meter its own factory number.
benchLinks=()
if $bench; then
  sed -i -e '/^COM[3-6]=/d' "$conf"
  awk '/^\[Bench\]$/ { skip = 1; next } /^\[.*\]$/ { skip = 0 } !skip' "$conf" > "$conf.new" && mv "$conf.new" "$conf"
  for i in 3 4 5 6; do
    benchLinks+=("$data/bench-meter$i")
    sed -i "/^\[Ports\]/a COM$i=$data/bench-meter$i" "$conf"
  done
  printf '\n[Bench]\nPositions=COM3,COM4,COM5,COM6\n' >> "$conf"
fi

"$build/tools/meter-sim/lentar-meter-sim" --link "$link" --state "$data/meter-state.json" &
sim=$!
codes=$data/scanner-codes
: >> "$codes"
tail -n 0 -f --pid=$$ "$codes" | "$build/tools/scanner-sim/lentar-scanner-sim" --link "$scanner" &
scan=$!
sims=($sim $scan)
for i in "${!benchLinks[@]}"; do
  "$build/tools/meter-sim/lentar-meter-sim" --link "${benchLinks[$i]}" --line "1,86400000,0,$((1001 + i))" &
  sims+=($!)
done
trap 'kill ${sims[*]} 2>/dev/null; wait ${sims[*]} 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "$link" ] && [ -e "$scanner" ] && break; sleep 0.1; done
echo "Virtual meter on $link (COM1, selected in the «Порт:» list)."
echo "To connect: the ▶ button right of the «Скорость :» list on the tool bar (tool tip «Установить связь»),"
echo "or the menu «Связь» → «Установить»."
echo "Virtual scanner on $scanner (COM2, production-database mode: run.sh --sql): scan a number with"
echo "  echo 12345 >> $codes"
if $bench; then
  echo "Bench: four virtual meters (numbers 1001 to 1004) on COM3 to COM6: menu «Связь» → «Стенд…»,"
  echo "then «Подключить все» and «Записать все» (F12 in the bench window), or tick «Автоматически»."
fi

cd "$data"
export XDG_CONFIG_HOME=$data/config
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting under Xvfb (nothing will be visible)."
  xvfb-run -a "$build/lentar"
else
  "$build/lentar"
fi
