#!/usr/bin/env bash
# lentar-db-bench under the Russian locale, whose C formatting writes a decimal comma:
# every figure comes with a decimal point, as the rest of its output is written.
#   db_bench_locale_test.sh LENTAR_DB_BENCH
set -uo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
bench=$1
locale -a 2>/dev/null | grep -qix 'ru_RU.utf-\?8' || { echo "the ru_RU.UTF-8 locale is not installed: skipped"; exit 77; }
out=$(LC_ALL=ru_RU.UTF-8 "$bench" --workstations 2 --writes 3 --samples 5 2>&1) || fail "the run failed: $out"
echo "$out"
! grep -qE '[0-9],[0-9]' <<<"$out" || fail "a figure with a decimal comma"
grep -qE '^  p50 [0-9]+\.[0-9]{2} ms, p95 [0-9]+\.[0-9]{2} ms, max [0-9]+\.[0-9]{2} ms$' <<<"$out" ||
  fail "the single calls' figures are not written with a decimal point"
grep -qE 'at once: [0-9]+\.[0-9] s, [0-9]+ writes/s; per write p50 [0-9]+\.[0-9]{2} ms, p95 [0-9]+\.[0-9]{2} ms$' <<<"$out" ||
  fail "the workstations' figures are not written with a decimal point"
echo "bench figures OK"
