#!/usr/bin/env bash
# The version set in CMake is the one everything else carries: the newest entry of the
# Debian changelog, the newest AppStream release, the newest section of NEWS; and NEWS
# and the AppStream releases name the same versions with the same dates.
#   version_test.sh SOURCE_DIR VERSION
set -euo pipefail
source=$1
version=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

debian=$(sed -n '1s/^lentar (\([^)]*\)).*/\1/p' "$source/debian/changelog")
[ "$debian" = "$version" ] || fail "debian/changelog is at '$debian', CMake at $version"

metainfo=$source/assets/ru.kovrel.Lentar3DM.metainfo.xml
releases=$(grep -o '<release version="[^"]*"' "$metainfo" | sed 's/.*"\(.*\)"/\1/')
[ "$(head -n1 <<<"$releases")" = "$version" ] || fail "the newest AppStream release is not $version: $(echo $releases)"

news=$(sed -n 's/^Version \([^ ]*\) .*/\1/p' "$source/NEWS")
[ "$(head -n1 <<<"$news")" = "$version" ] || fail "NEWS does not start with version $version"
[ "$news" = "$releases" ] || fail "NEWS names [$(echo $news)], the AppStream releases [$(echo $releases)]"
news_dates=$(sed -n 's/^Version [^ ]* (\([0-9-]*\))$/\1/p' "$source/NEWS")
release_dates=$(grep -o '<release version="[^"]*" date="[^"]*"' "$metainfo" | sed 's/.*date="\(.*\)"/\1/')
[ "$news_dates" = "$release_dates" ] || fail "NEWS dates [$(echo $news_dates)], the AppStream releases [$(echo $release_dates)]"
echo "version $version everywhere"
