#!/usr/bin/env bash
# Installs the built .deb with apt-get, starts the program through its menu entry's command on a
# private desktop with a window manager (with-desktop), checks the window's title and size, closes it
# with the window manager's close command, then purges the package and checks that it left nothing behind.
# Installs system-wide: root, or sudo without a password (skipped, status 77, without either).
# Usage: deb-system.sh DEB_DIR
set -euo pipefail
debs=("$1"/*.deb)
deb=$(readlink -f "${debs[0]}")
[ -f "$deb" ] || { echo "FAIL: no .deb in $1" >&2; exit 1; }
here=$(dirname "$(readlink -f "$0")")
package=informatics-test
app_id=org.example.InformationUnitsTest
title=' Единицы измерения информации. Количество информации. Тест 2'

fail() { echo "FAIL: $*" >&2; exit 1; }
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  sudo -n true 2>/dev/null || { echo "SKIP: needs root or sudo without a password"; exit 77; }
  as_root=(sudo -n)
fi
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
work=$(mktemp -d)
# The package is the machine's, not this build tree's: another run of this test (another tree,
# another user) waits until this one is done, and this one for it.
exec 9>>/tmp/informatics-test.deb-system.lock
flock -w 600 9 || fail "another run of this test held the lock for 10 minutes"
# dpkg keeps a purged package's name in some states; only a package with files counts.
known() {
  case $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) in
    '' | not-installed) return 1 ;;
  esac
}
# The machine's package manager may be busy for minutes (another tree installing what its build
# needs): apt waits five minutes for its lock.
purge() {
  "${as_root[@]}" apt-get remove --purge -y -qq -o DPkg::Lock::Timeout=300 "$package" \
    >"$work/purge.log" 2>&1
}
cleanup() {
  known && purge
  rm -rf "$work"
}
trap cleanup EXIT

if known; then
  echo "purging $package left from an earlier run"
  # Gone meanwhile is as good: something outside this test's lock was removing it too (seen: apt
  # could no longer locate it).
  purge || ! known || { cat "$work/purge.log"; fail "cannot purge the earlier $package"; }
fi

# Directories that the package would create: they must go again with it.
dpkg-deb -c "$deb" | awk '$1 ~ /^d/ { sub(/^\./, "", $6); sub(/\/$/, "", $6); print $6 }' \
  | while read -r dir; do [ -z "$dir" ] || [ -e "$dir" ] || echo "$dir"; done >"$work/new-dirs"

"${as_root[@]}" apt-get install -y -qq -o DPkg::Lock::Timeout=300 "$deb" >"$work/install.log" 2>&1 \
  || { cat "$work/install.log"; fail "apt-get install failed"; }
[ "$(dpkg-query -W -f='${db:Status-Status}' "$package")" = installed ] || fail "not installed"
dpkg -L "$package" >"$work/files"

desktop=/usr/share/applications/$app_id.desktop
[ -f "$desktop" ] || fail "no menu entry $desktop"
command=$(sed -n 's/^Exec=//p' "$desktop")
program=$(command -v "$command") || fail "the menu entry's command '$command' is not on PATH"
[ "$program" = /usr/bin/informatics-test ] || fail "the menu entry runs $program"

"$here/../desktop/with-desktop" --wm openbox -- \
  "$here/window-check.sh" "$command" "$title" 794 428 "$(sed -n 's/^StartupWMClass=//p' "$desktop")"

purge || { cat "$work/purge.log"; fail "apt-get remove --purge failed"; }
known && fail "dpkg still knows $package"
left=$(while read -r path; do
         [ -d "$path" ] || [ ! -e "$path" ] || echo "$path"
       done <"$work/files"
       while read -r dir; do [ ! -e "$dir" ] || echo "$dir/"; done <"$work/new-dirs")
[ -z "$left" ] || fail "left behind after purge:"$'\n'"$left"
echo "installed, ran and purged $(wc -l <"$work/files") paths of $package"
