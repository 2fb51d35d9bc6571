#!/usr/bin/env bash
# Installs the built packages lentar and lentar-tools into this machine with apt, checks
# what a workstation's administrator and operator would meet, and removes them again:
# nothing of theirs may stay behind. Run as root (scripts/package.sh --install-test).
#   install_test.sh DIR_WITH_THE_DEBS
set -euo pipefail
debs=$(cd "$1" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "run as root: the packages are installed into this machine"
for p in lentar lentar-tools; do
  if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q ' installed$'; then
    fail "$p is installed on this machine already; remove it first (this test removes it at its end)"
  fi
done

version=$(dpkg-deb -f "$(ls "$debs"/lentar_*.deb | head -n1)" Version)
packages=("$debs"/lentar_"$version"_*.deb "$debs"/lentar-tools_"$version"_*.deb)
tmp=$(mktemp -d)
chmod 755 "$tmp"
cleanup() {
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 remove -y -qq lentar lentar-tools >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT

echo "Installing ${packages[*]##*/}"
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
dpkg-query -L lentar lentar-tools | sort -u > "$tmp/files"

# The commands, from PATH, as an operator runs them.
[ "$(command -v lentar)" = /usr/bin/lentar ] || fail "lentar is not /usr/bin/lentar"
[ "$(lentar --version)" = "lentar $version" ] || fail "lentar --version: $(lentar --version)"
[[ $(lentar-meter-sim --help) == *--fault* ]] || fail "lentar-meter-sim --help lists no --fault"
[ "$(lentar-meter-sim --version)" = "lentar-meter-sim $version" ] || fail "lentar-meter-sim --version"
[ "$(lentar-scanner-sim --version)" = "lentar-scanner-sim $version" ] || fail "lentar-scanner-sim --version"
[ "$(lentar-db --version)" = "lentar-db $version" ] || fail "lentar-db --version"
for page in lentar lentar-meter-sim lentar-scanner-sim lentar-db; do
  [ -f "/usr/share/man/man1/$page.1.gz" ] || fail "no man page $page(1)"
done

id=ru.kovrel.Lentar3DM
desktop-file-validate "/usr/share/applications/$id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "/usr/share/metainfo/$id.metainfo.xml" || fail "metainfo"
grep -q "<release version=\"$version\"" "/usr/share/metainfo/$id.metainfo.xml" || fail "metainfo has no release $version"
for f in lentar lentar-meter-sim lentar-scanner-sim lentar-db; do
  ! readelf -S --wide "/usr/bin/$f" | grep -qE '\.(symtab|debug_info) ' || fail "/usr/bin/$f is not stripped"
done
for doc in lentar lentar-tools; do
  [ -f "/usr/share/doc/$doc/copyright" ] || fail "no licence in /usr/share/doc/$doc"
  ls /usr/share/doc/$doc/README.md* /usr/share/doc/$doc/NEWS* >/dev/null 2>&1 || fail "no README or NEWS in /usr/share/doc/$doc"
done

# The program as the desktop menu starts it, as an operator (not root) with a home of
# its own: it copies the installed help file into its data directory and keeps running.
home=$tmp/home
mkdir -p "$home/runtime"
chmod 700 "$home/runtime"
chown -R nobody "$home"
as_operator() {
  runuser -u nobody -- env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen \
    LANG=C.UTF-8 "$@"
}
# Every Qt plugin a command loads at run time (dpkg cannot see them) comes from a package
# it depends on.
plugins_declared() {  # PACKAGE LOG_OF_QT_DEBUG_PLUGINS
  local depends plugin owner
  depends=$(dpkg-query -W -f='${Depends}' "$1" | tr ',|' '\n\n' | sed 's/(.*//; s/[[:space:]]//g')
  for plugin in $(sed -n 's/.*"\([^"]*\/qt6\/plugins\/[^"]*\)" loaded library.*/\1/p' "$2"); do
    owner=$(dpkg-query -S "$plugin" | cut -d: -f1)
    grep -qx "$owner" <<<"$depends" || fail "$1 loads $plugin of $owner but does not depend on it"
  done
}
as_operator QT_DEBUG_PLUGINS=1 timeout 10 lentar --desktop 2> "$tmp/lentar.log" && status=0 || status=$?
[ "$status" -eq 124 ] || fail "lentar --desktop ended by itself (status $status) instead of showing its window"
grep -q 'imageformats/libqsvg.so" loaded library' "$tmp/lentar.log" || fail "lentar did not load the SVG image plugin"
plugins_declared lentar "$tmp/lentar.log"
data=$home/.local/share/Kovrel/Lentar-1-2
cmp -s /usr/share/lentar/Help_lentar_3dm.rtf "$data/Help_lentar_3dm.rtf" ||
  fail "lentar --desktop did not copy the installed help file into $data"

# The schemas: lentar-db creates every table of the installed SQLite schema.
printf '[Database]\nDriver=QSQLITE\nName=%s\n' "$home/plant.sqlite" > "$home/lentar.conf"
chown nobody "$home/lentar.conf"
as_operator QT_DEBUG_PLUGINS=1 lentar-db --config "$home/lentar.conf" init 2> "$tmp/lentar-db.log" ||
  fail "lentar-db init on SQLite: $(grep -v '^qt\.\|^QFactoryLoader' "$tmp/lentar-db.log")"
grep -q 'sqldrivers/libqsqlite.so" loaded library' "$tmp/lentar-db.log" || fail "lentar-db did not load the SQLite driver"
plugins_declared lentar-tools "$tmp/lentar-db.log"
expected=$(grep -ioE '^create (table|view) (if not exists )?[a-z_]+' /usr/share/lentar/schema/sqlite.sql |
           awk '{print tolower($NF)}' | sort)
actual=$(python3 -c 'import sqlite3, sys
for (name,) in sqlite3.connect(sys.argv[1]).execute("select name from sqlite_master where type in (\"table\", \"view\") and name not like \"sqlite_%\""):
    print(name.lower())' "$home/plant.sqlite" | sort)
[ -n "$expected" ] && [ "$expected" = "$actual" ] ||
  fail "lentar-db init created [$actual], the installed schema names [$expected]"

# Removing leaves nothing of the packages behind.
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 remove -y -qq lentar lentar-tools >/dev/null
# Every file goes; of the directories, those of the program's own (no other package
# shares them) go too, whatever the program or a trigger may have put into them.
left=()
while IFS= read -r f; do
  if [ -d "$f" ] && [ ! -L "$f" ]; then
    case $f in */lentar|*/lentar/*|*/lentar-tools) left+=("$f") ;; esac
  elif [ -e "$f" ] || [ -L "$f" ]; then
    left+=("$f")
  fi
done < "$tmp/files"
[ ${#left[@]} -eq 0 ] || fail "left behind after apt-get remove: ${left[*]}"
for p in lentar lentar-tools; do
  state=$(dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null || true)
  case $state in ''|un*|pn*) ;; *) fail "$p is still known to dpkg as '$state' after apt-get remove" ;; esac
done
echo "package install test OK (lentar $version)"
