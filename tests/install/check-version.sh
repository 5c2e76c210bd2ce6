#!/usr/bin/env bash
# The one version that CMake's project() sets is the one that NEWS.md's newest entry names, with
# the date of that entry, and the one that the package, Debian's changelog, the AppStream release
# entry and the manual page carry.
# Usage: check-version.sh NEWS.md DEB_DIR PROJECT_VERSION
set -euo pipefail
news=$1
debs=("$2"/*.deb)
version=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -f "${debs[0]}" ] || fail "no .deb in $2"
deb=${debs[0]}

heading=$(grep -m1 '^## ' "$news") || fail "NEWS.md has no '## VERSION (DATE)' heading"
[[ $heading =~ ^##\ ([^ ]+)\ \(([0-9]{4}-[0-9]{2}-[0-9]{2})\)$ ]] \
  || fail "NEWS.md's newest heading is '$heading', not '## VERSION (YYYY-MM-DD)'"
news_version=${BASH_REMATCH[1]}
news_date=${BASH_REMATCH[2]}
[ "$news_version" = "$version" ] || fail "NEWS.md's newest entry is $news_version, the project is $version"

[ "$(dpkg-deb -f "$deb" Version)" = "$version-1" ] || fail "the package is $(dpkg-deb -f "$deb" Version)"

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree"
doc=$tree/usr/share/doc/informatics-test
top=$(zcat "$doc/changelog.Debian.gz" | head -1)
[ "$top" = "informatics-test ($version-1) unstable; urgency=medium" ] \
  || fail "Debian's changelog starts '$top'"
trailer=$(zcat "$doc/changelog.Debian.gz" | grep -m1 '^ -- ')
[[ $trailer == *"  $(LC_ALL=C date -u -R -d "$news_date 12:00")" ]] \
  || fail "Debian's changelog entry is not dated $news_date: '$trailer'"

metainfo=$(echo "$tree"/usr/share/metainfo/*.metainfo.xml)
release=$(grep -m1 -o '<release [^>]*>' "$metainfo") || fail "the AppStream metadata has no release"
[ "$release" = "<release version=\"$version\" date=\"$news_date\"/>" ] \
  || fail "the AppStream metadata's newest release is $release, not $version of $news_date"

th=$(zcat "$tree/usr/share/man/man1/informatics-test.1.gz" | grep -m1 '^\.TH ')
[ "$th" = ".TH INFORMATICS-TEST 1 \"$news_date\" \"informatics-test $version\" \"User Commands\"" ] \
  || fail "the manual page is headed '$th'"
echo "version $version of $news_date in NEWS.md, the package, its changelog, AppStream and the manual page"
