#!/usr/bin/env bash
# Prepares the production-database demo for scripts/run.sh --sql: a configuration in
# production-database (and master) mode whose database is a SQLite file next to it,
# seeded with this machine as the workstation, this user as the operator, a plant on
# COM1 (the virtual meter) and meter numbers around the virtual meter's.
# Usage: sql-demo.sh BUILD_DIR DATA_DIR METER_LINK
set -euo pipefail
build=$1 data=$2 link=$3
conf=$data/config/Kovrel/Lentar-1-2.conf
db=$data/duzezerezudu.sqlite
admin=$build/tools/lentar-db/lentar-db
mkdir -p "$data/config/Kovrel"
if ! grep -q '^\[Database\]' "$conf" 2>/dev/null; then
  printf 'Port=1\nSql=1\nMaster=1\n\n[Ports]\nCOM1=%s\n\n[Database]\nDriver=QSQLITE\nName=%s\n' \
    "$link" "$db" > "$conf"
fi
[ -e "$db" ] || "$admin" --config "$conf" init

csv=$(mktemp -d)
trap 'rm -rf "$csv"' EXIT
printf 'name\n%s\n' "$(hostname)" > "$csv/computers.csv"
printf 'login\n%s\n' "$(id -un)" > "$csv/operators.csv"
printf 'computer,port\n%s,1\n' "$(hostname)" > "$csv/plants.csv"
# The virtual meter's own number (when it has one) and the numbers after it, for both
# meter types; a meter without a number gets one from the "+" proposal.
number=$(sed -n 's/.*"factoryNumber": *\([0-9]*\).*/\1/p' "$data/meter-state.json" 2>/dev/null | head -1 || true)
[ -n "$number" ] && [ "$number" -gt 0 ] || number=100001
{ echo 'number,type_id'; echo "$number-$((number + 49)),8"; echo "$number-$((number + 49)),6"; } > "$csv/meters.csv"
for table in workstations operators plants meters; do
  file=$csv/$table.csv
  [ "$table" = workstations ] && file=$csv/computers.csv
  "$admin" --config "$conf" "load-$table" "$file" >/dev/null
done
echo "Production database (SQLite): $db"
echo "Workstation $(hostname), operator $(id -un), plant on COM1, meters $number-$((number + 49))."
