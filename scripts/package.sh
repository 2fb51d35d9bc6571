#!/usr/bin/env bash
# Builds the Debian source package and the binary packages lentar and lentar-tools (and
# their -dbgsym packages) from this tree and checks them with lintian: no error, no
# warning that is not overridden.
#
#   bash scripts/package.sh [--check] [--install-test]
#
# The packages land in build-deb/ (or $PACKAGE_DIR). The tree is copied there first
# (the files git knows, committed or not), so the build never writes into it.
# --check        also build and run the tests during the package build (slow; the
#                test-only build dependencies are installed then);
# --install-test then install the packages into this machine, check them and remove
#                them again (tests/package/install_test.sh; needs root or sudo).
# ccache is used when it is installed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${PACKAGE_DIR:-$root/build-deb}
check=false
install_test=false
for arg in "$@"; do
  case $arg in
    --check) check=true ;;
    --install-test) install_test=true ;;
    *) echo "usage: $0 [--check] [--install-test]" >&2; exit 2 ;;
  esac
done

sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
apt_install() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  echo "Installing: ${missing[*]}"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
apt_install dpkg-dev debhelper lintian

version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
src=$out/lentar-$version
# Only what an earlier run left there goes: the copied tree and the packages.
rm -rf "$src" "$out"/lentar*_*.deb "$out"/lentar_*.changes "$out"/lentar_*.buildinfo "$out"/lentar_*.dsc \
       "$out"/lentar_*.tar.*
mkdir -p "$src"
if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
     while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
     tar --null -T - -cf -) | tar -C "$src" -xf -
else
  tar -C "$root" --exclude='./build*' --exclude=./run -cf - . | tar -C "$src" -xf -
fi

profiles=()
options="parallel=$(nproc)"
if ! $check; then
  profiles=(-Pnocheck)
  options="$options nocheck"
fi
# The build dependencies of debian/control (without the test-only ones unless --check).
if ! (cd "$src" && dpkg-checkbuilddeps "${profiles[@]}" >/dev/null 2>&1); then
  (cd "$src" && DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get build-dep -y -qq --no-install-recommends \
     ${profiles[0]:+--build-profiles=nocheck} ./)
fi
if command -v ccache >/dev/null; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$out}
fi

echo "Building the packages of lentar $version in $out ..."
start=$SECONDS
(cd "$src" && DEB_BUILD_OPTIONS="$options ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -F -us -uc "${profiles[@]}")
echo "Packages built in $((SECONDS - start)) s:"
ls -1 "$out"/*.deb

changes=$(ls "$out"/lentar_"${version}"_*.changes)
echo "lintian:"
lintian --info --display-info --fail-on error,warning "$changes"
echo "lintian: no error, no warning."

if $install_test; then
  $sudo_cmd bash "$root/tests/package/install_test.sh" "$out"
fi
