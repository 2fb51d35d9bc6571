#!/usr/bin/env bash
# Installs the Debian packages the program, its tests and the virtual meter need.
# Idempotent: asks apt only when something is missing.
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  qt6-base-dev libqt6sql6-psql libqt6sql6-sqlite
  qt6-svg-dev appstream desktop-file-utils
  libgtest-dev googletest
  libshp-dev libxlsxwriter-dev libjpeg62-turbo-dev
  python3 python3-dbfread python3-openpyxl libreoffice-calc-nogui
  locales
  postgresql
  libqt6sql6-odbc odbc-postgresql unixodbc
  xvfb xauth fonts-dejavu-core
  clang libclang-rt-14-dev libfuzzer-14-dev
  debhelper lintian
)
sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The export's tests write workbooks under C locales with a decimal comma.
for l in ru_RU de_DE sv_SE; do
  locale -a 2>/dev/null | grep -qix "$l.utf8" || $sudo_cmd localedef -i "$l" -f UTF-8 "$l.UTF-8"
done
