#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks that every file of the
# desktop application is where a Debian system expects it, and nothing else is; then
# validates the desktop entry, the AppStream metainfo and the man pages, and runs
# --help and --version of every installed command.
#   install_test.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1
source=$2
version=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

id=ru.kovrel.Lentar3DM
expected=(
  bin/lentar bin/lentar-meter-sim bin/lentar-scanner-sim bin/lentar-db
  share/applications/$id.desktop
  share/metainfo/$id.metainfo.xml
  share/icons/hicolor/scalable/apps/$id.svg
  share/man/man1/lentar.1 share/man/man1/lentar-meter-sim.1 share/man/man1/lentar-scanner-sim.1
  share/man/man1/lentar-db.1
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
for shot in "$source"/docs/screenshots/*.png; do
  grep -q "<image>[^<]*/$(basename "$shot")</image>" "$prefix/share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo does not show docs/screenshots/$(basename "$shot")"
done

commands=(lentar lentar-meter-sim lentar-scanner-sim lentar-db)
for page in "${commands[@]}"; do
  man=$prefix/share/man/man1/$page.1
  warnings=$(groff -k -man -Tutf8 -ww -z "$man" 2>&1)
  [ -z "$warnings" ] || fail "man page $page: $warnings"
  grep -q "^\.TH .* \"lentar $version\"" "$man" || fail "man page $page does not carry version $version"
  for section in ENVIRONMENT "EXIT STATUS"; do
    grep -q "^\.SH $section\$" "$man" || fail "man page $page has no $section"
  done
done

for cmd in "${commands[@]}"; do
  [[ $("$prefix/bin/$cmd" --help) == *--version* ]] || fail "$cmd --help does not list --version"
  [ "$("$prefix/bin/$cmd" --version)" = "$cmd $version" ] || fail "$cmd --version: $("$prefix/bin/$cmd" --version)"
done
echo "install layout OK"
