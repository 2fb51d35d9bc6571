#!/usr/bin/env bash
# lentar-db with Driver=QODBC where Qt finds no ODBC driver. Installed, it names the
# Debian package to install; run from a build tree, also the source tree's install
# script, which only a build tree has.
#   missing_driver_test.sh LENTAR_DB BUILD_DIR SOURCE_DIR
set -uo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
db=$1
build=$2
source=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A copy of the program in DIR whose Qt looks for plugins in an empty folder only (a
# qt.conf beside a program sets where its Qt finds them): no SQL driver at all.
place() {
  mkdir -p "$1" "$tmp/plugins"
  cp "$db" "$1/lentar-db"
  printf '[Paths]\nPlugins=%s\n' "$tmp/plugins" >"$1/qt.conf"
}
printf '[Database]\nDriver=QODBC\nName=DSN=plant\n' >"$tmp/conf"

# Installed: no build tree above the program.
place "$tmp/usr/bin"
out=$("$tmp/usr/bin/lentar-db" --config "$tmp/conf" init 2>&1) && fail "installed: init succeeded without a driver"
echo "installed: $out"
[[ $out == *"Драйвер БД QODBC не установлен. Установите пакет libqt6sql6-odbc (sudo apt-get install libqt6sql6-odbc)"* ]] ||
  fail "installed: the package is not named"
[[ $out != *install-deps* ]] || fail "installed: names a script that only a source tree has"

# The same program in a build tree of this source tree.
mkdir -p "$tmp/build"
grep '^CMAKE_HOME_DIRECTORY:INTERNAL=' "$build/CMakeCache.txt" >"$tmp/build/CMakeCache.txt" || fail "no source tree in $build"
place "$tmp/build/tools/lentar-db"
out=$("$tmp/build/tools/lentar-db/lentar-db" --config "$tmp/conf" init 2>&1) && fail "build tree: init succeeded without a driver"
echo "build tree: $out"
[[ $out == *"Установите пакет libqt6sql6-odbc (в дереве сборки: bash $source/scripts/install-deps.sh)"* ]] ||
  fail "build tree: the package and the script are not named"
echo "missing driver OK"
