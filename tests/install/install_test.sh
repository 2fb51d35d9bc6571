#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks that every file of the
# desktop application is where a Debian system expects it, and nothing else is; then
# validates the desktop entry, the AppStream metainfo and the man pages, and runs
# --help and --version of every installed command.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

id=ru.kovrel.Lentar3DM
expected=(
  bin/lentar bin/meter-sim bin/scanner-sim bin/lentar-db
  share/applications/$id.desktop
  share/metainfo/$id.metainfo.xml
  share/icons/hicolor/scalable/apps/$id.svg
  share/man/man1/lentar.1 share/man/man1/meter-sim.1 share/man/man1/scanner-sim.1 share/man/man1/lentar-db.1
  share/lentar/Help_lentar_3dm.rtf
)
for size in 16 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for sql in "$source"/src/records/schema/*.sql; do
  [ -e "$sql" ] && expected+=("share/lentar/schema/$(basename "$sql")")
done

actual=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
echo "Installed into $prefix:"
echo "$actual" | sed 's/^/  /'
if [ "$actual" != "$wanted" ]; then
  diff <(echo "$wanted") <(echo "$actual") >&2 || true
  fail "installed files differ from the list (< expected, > installed)"
fi

for size in 16 24 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
  head -c 24 "$png" | od -An -tx1 | tr -d ' \n' | grep -q "^89504e47" || fail "$png is not a PNG"
  dims=$(head -c 24 "$png" | od -An -tx1 -j16 | tr -d ' \n')
  [ "$dims" = "$(printf '%08x%08x' "$size" "$size")" ] || fail "$png is not ${size}x${size}"
done

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop entry"
grep -q '^Name\[ru\]=' "$prefix/share/applications/$id.desktop" || fail "desktop entry has no Russian name"
grep -q '^Exec=lentar --desktop$' "$prefix/share/applications/$id.desktop" || fail "desktop entry does not start lentar --desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || fail "metainfo"

for page in lentar meter-sim scanner-sim lentar-db; do
  warnings=$(groff -k -man -Tutf8 -ww -z "$prefix/share/man/man1/$page.1" 2>&1)
  [ -z "$warnings" ] || fail "man page $page: $warnings"
done

for cmd in lentar meter-sim scanner-sim lentar-db; do
  "$prefix/bin/$cmd" --help | grep -q -- '--version' || fail "$cmd --help does not list --version"
  "$prefix/bin/$cmd" --version | grep -q '1\.1' || fail "$cmd --version"
done
echo "install layout OK"
