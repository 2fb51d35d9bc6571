#!/usr/bin/env bash
# lentar where no window can be shown: the terminal is told in Russian that the program
# needs a graphical session, naming DISPLAY and WAYLAND_DISPLAY, and the program ends
# with the status its manual page lists for it, not with Qt's abort.
#   no_display_test.sh LENTAR MANUAL_PAGE
set -uo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
lentar=$1
manual=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -m 700 "$tmp/runtime"
status_listed=3
grep -q "^\.B $status_listed\$" "$manual" || fail "the manual page lists no exit status $status_listed"

# An X display number no server listens on.
free=87
while [ -e "/tmp/.X11-unix/X$free" ]; do free=$((free + 1)); done

# Runs lentar with a cleaned environment plus the assignments given, in a directory of
# its own (a window that did open would make files there); the rest are lentar's options.
run() {
  local assignments=()
  while [ $# -gt 0 ] && [[ $1 == *=* ]]; do assignments+=("$1"); shift; done
  (cd "$tmp" && env -i PATH=/usr/bin:/bin HOME="$tmp" XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/runtime" \
    "${assignments[@]}" timeout 30 "$lentar" "$@" >"$tmp/out" 2>"$tmp/err")
  status=$?
  err=$(cat "$tmp/err")
}

expect() {
  local what=$1
  shift
  [ $status -eq $status_listed ] || fail "$what: status $status, not $status_listed: $err"
  [[ $err == *"Программе нужен графический сеанс"* ]] || fail "$what: the need for a graphical session is not said: $err"
  for text in "$@"; do
    [[ $err == *"$text"* ]] || fail "$what: does not say \"$text\": $err"
  done
  [[ $err != *"platform plugin"* && $err != *bort* ]] || fail "$what: Qt's own abort: $err"
  [ ! -s "$tmp/out" ] || fail "$what: wrote on the standard output: $(cat "$tmp/out")"
  echo "$what: status $status: $err"
}

run
expect "no display" "не заданы ни DISPLAY (X11), ни WAYLAND_DISPLAY (Wayland)" "Запустите программу в графическом сеансе"
run DISPLAY=:$free
expect "X display without a server" "открыть дисплей не удалось (DISPLAY=:$free)" "WAYLAND_DISPLAY"
run -platform xcb -display :$free
expect "-display without a server" "Графическая платформа «xcb» (-platform) не запустилась." "(DISPLAY=:$free)"
run QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=lentar-no-compositor
expect "Wayland display without a compositor" "Графическая платформа «wayland» (QT_QPA_PLATFORM) не запустилась." \
  "(WAYLAND_DISPLAY=lentar-no-compositor)" "DISPLAY (X11)"
echo "no display OK"
