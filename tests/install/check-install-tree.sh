#!/usr/bin/env bash
# `cmake --install` into a staging directory installs exactly the expected files, and they fit
# together: the menu entry runs the installed program and names the installed icon, the icons
# have their sizes, and the AppStream metadata launches the menu entry (also as AppStream's own
# check of an installed tree sees it).
# Usage: check-install-tree.sh BUILD_DIR EXPECTED_FILES
set -euo pipefail
build=$1
expected=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
prefix=/usr

DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >/dev/null
root=$stage$prefix
diff -u "$expected" <(cd "$root" && find . -not -type d | sed 's|^\./||' | LC_ALL=C sort)

fail() { echo "FAIL: $*" >&2; exit 1; }

[ -x "$root/bin/informatics-test" ] || fail "the program is not executable"
file -b "$root/bin/informatics-test" | grep -q '^ELF .* executable' \
  || fail "the program is not an ELF executable: $(file -b "$root/bin/informatics-test")"

for icon in "$root"/share/icons/hicolor/*/apps/*.png; do
  size=$(basename "$(dirname "$(dirname "$icon")")")
  kind=$(file -b "$icon")
  [[ $kind == "PNG image data, ${size/x/ x }, "* ]] || fail "$icon is not a $size PNG: $kind"
done

desktop=$(echo "$root"/share/applications/*.desktop)
app_id=$(basename "$desktop" .desktop)
key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key Exec)" = informatics-test ] || fail "Exec is '$(key Exec)'"
[ "$(key Icon)" = "$app_id" ] || fail "Icon is '$(key Icon)', not the application id $app_id"
[ -f "$root/share/icons/hicolor/48x48/apps/$app_id.png" ] || fail "no 48x48 icon named $app_id"
grep -Eq "^Categories=(.*;)?Education;" "$desktop" || fail "not in the Education category"

metainfo=$root/share/metainfo/$app_id.metainfo.xml
grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo id is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" \
  || fail "the metainfo does not launch $app_id.desktop"
grep -q "<binary>informatics-test</binary>" "$metainfo" || fail "the metainfo provides no binary"
appstreamcli validate-tree --no-net "$stage"
