#!/usr/bin/env bash
# Runs a test program in a Wayland session: a headless weston of its own, Qt's Wayland
# platform, no X display. Skipped (status 77) where the machine has no weston with a
# headless backend or Qt has no Wayland platform plugin (the package qt6-wayland).
#   under_weston.sh QT_PLUGIN_DIR PROGRAM [ARGUMENTS...]
set -uo pipefail
plugins=$1
shift
skip() { echo "skipped: $*"; exit 77; }
command -v weston >/dev/null || skip "weston is not installed"
ls "$plugins"/platforms/libqwayland-*.so >/dev/null 2>&1 || skip "Qt has no Wayland platform plugin in $plugins/platforms"

runtime=$(mktemp -d)
chmod 700 "$runtime"
socket=lentar-test
weston_pid=
stop() {
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
  rm -rf "$runtime"
}
trap stop EXIT
# The backend is named "headless" from weston 11 on, "headless-backend.so" before.
for backend in headless headless-backend.so; do
  XDG_RUNTIME_DIR=$runtime weston --backend=$backend --socket=$socket --width=1920 --height=1080 --idle-time=0 \
    >"$runtime/weston.log" 2>&1 &
  weston_pid=$!
  for _ in $(seq 100); do
    [ -S "$runtime/$socket" ] && break
    kill -0 "$weston_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -S "$runtime/$socket" ] && break
  wait "$weston_pid" 2>/dev/null
  weston_pid=
done
[ -n "$weston_pid" ] || { cat "$runtime/weston.log"; skip "weston has no headless backend here"; }

env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=$socket XDG_RUNTIME_DIR="$runtime" "$@"
