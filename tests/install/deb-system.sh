#!/usr/bin/env bash
# Installs the built .deb with apt-get, starts the program through its menu entry's command on a
# private desktop with a window manager (with-desktop), checks the window's title and size, closes it
# with the window manager's close command, then purges the package and checks that it left nothing
# behind: no file, no directory, no package that came with it.
# Installs system-wide: root, or sudo without a password (skipped, status 77, without either). A
# package of the same name that is already there, of any version and from anyone, is left as it is:
# the test is skipped (status 77) rather than install over it and purge it.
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
# The package is the machine's, not this build tree's: another run of this test (another tree,
# another user) waits until this one is done, and this one for it.
exec 9>>/tmp/informatics-test.deb-system.lock
flock -w 600 9 || fail "another run of this test held the lock for 10 minutes"
# dpkg keeps a purged package's name as not-installed; any other state is a package someone has.
state=$(dpkg-query -W -f='${db:Status-Status} ${Version}' "$package" 2>/dev/null || true)
case $state in
  '' | not-installed*) ;;
  *) echo "SKIP: $package ${state#* } is already on this machine (${state%% *}); this test" \
       "installs its own and purges it, so it leaves that one alone"
     exit 77 ;;
esac

work=$(mktemp -d)
installed=
ours=()
# This package and those apt-get brought with it (the plan below), purged.
purge() {
  "${as_root[@]}" apt-get remove --purge -y -qq -o DPkg::Lock::Timeout=300 "${ours[@]}" \
    >"$work/purge.log" 2>&1
}
cleanup() {
  [ -z "$installed" ] || purge || true
  rm -rf "$work"
}
trap cleanup EXIT

# What apt-get would do: install this package and perhaps some it depends on, which the test then
# owns and purges with it. Replacing or removing a package the machine has is not the test's to do.
"${as_root[@]}" apt-get install -s -o DPkg::Lock::Timeout=300 "$deb" >"$work/plan" 2>&1 \
  || { cat "$work/plan"; fail "apt-get cannot install $deb"; }
changes=$(grep -E '^(Inst [^ ]+ \[|Remv )' "$work/plan" || true)
[ -z "$changes" ] || { echo "SKIP: installing would change packages of this machine:"$'\n'"$changes"; exit 77; }
mapfile -t ours < <(sed -n 's/^Inst \([^ ]*\) .*/\1/p' "$work/plan")
others=()
for name in "${ours[@]}"; do [ "$name" = "$package" ] || others+=("$name"); done
[ ${#others[@]} -lt ${#ours[@]} ] || { cat "$work/plan"; fail "apt-get would not install $package"; }

# The packages dpkg has, with their versions, to compare with after the purge.
packages() {
  dpkg-query -W -f='${Package} ${Architecture} ${Version} ${db:Status-Status}\n' \
    | awk '$4 != "not-installed"' | LC_ALL=C sort
}
packages >"$work/packages.before"

# Directories that the package would create: they must go again with it.
dpkg-deb -c "$deb" | awk '$1 ~ /^d/ { sub(/^\./, "", $6); sub(/\/$/, "", $6); print $6 }' \
  | while read -r dir; do [ -z "$dir" ] || [ -e "$dir" ] || echo "$dir"; done >"$work/new-dirs"

installed=yes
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
installed=
for name in "${ours[@]}"; do
  case $(dpkg-query -W -f='${db:Status-Status}' "$name" 2>/dev/null) in
    '' | not-installed) ;;
    *) fail "dpkg still knows $name after the purge" ;;
  esac
done
changed=$(packages | LC_ALL=C comm -23 "$work/packages.before" -)
[ -z "$changed" ] || fail "packages that were there before are gone or changed:"$'\n'"$changed"
left=$(while read -r path; do
         [ -d "$path" ] || [ ! -e "$path" ] || echo "$path"
       done <"$work/files"
       while read -r dir; do [ ! -e "$dir" ] || echo "$dir/"; done <"$work/new-dirs")
[ -z "$left" ] || fail "left behind after purge:"$'\n'"$left"
echo "installed, ran and purged $(wc -l <"$work/files") paths of $package${others[*]:+, and with it ${others[*]}}"
