#!/usr/bin/env bash
# `cpack -G DEB` builds one package whose control fields are right (dependencies worked out from
# the binary) and which holds exactly the expected files, and Debian's changelog and lintian's
# notes besides, owned by root with the usual modes.
# Usage: build-deb.sh BUILD_DIR OUT_DIR EXPECTED_FILES PROJECT_VERSION
set -euo pipefail
build=$1
out=$2
expected=$3
version=$4

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$out"
log=$out/cpack.log
(cd "$build" && cpack -G DEB -B "$out") >"$log" 2>&1 || { cat "$log"; fail "cpack failed"; }
debs=("$out"/*.deb)
{ [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ]; } || fail "expected one .deb in $out: ${debs[*]}"
deb=${debs[0]}
echo "built $deb ($(stat -c %s "$deb") bytes)"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = informatics-test ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version-1" ] || fail "Version is '$(field Version)', not $version-1"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] \
  || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = education ] || fail "Section is '$(field Section)'"
[ "$(field Priority)" = optional ] || fail "Priority is '$(field Priority)'"
[[ $(field Maintainer) =~ ^[^@]+\ \<[^@\ ]+@[^@\ ]+\>$ ]] || fail "Maintainer is '$(field Maintainer)'"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
echo "Depends: $depends"
IFS=, read -ra entries <<<"$depends"
for lib in libqt6widgets6 libqt6core6 libstdc++6 libc6; do
  found=
  for entry in "${entries[@]}"; do [[ ${entry# } == "$lib (>= "[0-9]*")" ]] && found=1; done
  [ -n "$found" ] || fail "Depends lacks a versioned $lib"
done
# The window carries its font; a Wayland session without Xwayland needs Qt's Wayland plugin.
[ "$(field Recommends)" = qt6-wayland ] || fail "Recommends is '$(field Recommends)'"

listing=$(dpkg-deb -c "$deb")
diff -u <({ cat "$expected"
            echo share/doc/informatics-test/changelog.Debian.gz
            echo share/lintian/overrides/informatics-test; } | sed 's|^|/usr/|' | LC_ALL=C sort) \
  <(awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' <<<"$listing" | LC_ALL=C sort)
awk '$2 != "root/root" { print "not owned by root: " $0; bad = 1 } END { exit bad }' <<<"$listing"
awk '$6 == "./usr/bin/informatics-test" && $1 != "-rwxr-xr-x" ||
     $6 != "./usr/bin/informatics-test" && $1 !~ /^(-rw-r--r--|drwxr-xr-x)$/ {
       print "unexpected mode: " $0; bad = 1 } END { exit bad }' <<<"$listing"
