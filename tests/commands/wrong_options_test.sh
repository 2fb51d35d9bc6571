#!/usr/bin/env bash
# Every command answers an unknown option (or an option without its value) with the
# mistake and its usage on the standard error and status 2, without a display to
# connect to; lentar-db takes -v for --version as the other commands do.
#   wrong_options_test.sh LENTAR METER_SIM SCANNER_SIM LENTAR_DB
set -uo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
# No display at all: lentar must answer before Qt looks for one.
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
err=$(mktemp)
trap 'rm -f "$err"' EXIT

expect_usage() {
  local cmd=$1
  shift
  "$cmd" "$@" >/dev/null 2>"$err"
  local status=$?
  [ $status -eq 2 ] || fail "$(basename "$cmd") $*: status $status, not 2: $(cat "$err")"
  grep -q 'Usage: ' "$err" || fail "$(basename "$cmd") $*: no usage on the standard error"
  grep -q -- "$(echo "$1" | sed "s/^-*//")" "$err" || fail "$(basename "$cmd") $*: the mistake is not named"
}

for cmd in "$@"; do
  expect_usage "$cmd" --bogus
  expect_usage "$cmd" -x
done
expect_usage "$1" -platform
expect_usage "$1" --bogus --help
expect_usage "$2" --link
expect_usage "$4" --config

[ "$("$4" -v)" = "$("$4" --version)" ] || fail "lentar-db -v differs from --version"
"$4" -v | grep -q '^lentar-db 1\.1$' || fail "lentar-db -v: $("$4" -v)"
echo "every command refuses a wrong option with its usage and status 2"
