#!/usr/bin/env bash
# Two release builds of the same sources give byte-identical packages. The first builds the
# checkout itself and leaves SOURCE_DATE_EPOCH to the build (the last commit's time); the second
# builds a fresh copy of the same files (other folder, other modification times) with the
# commit's time given, under another umask, time zone and locale. Every file in the package must
# also carry that time. On a difference it shows which member of the package differs.
# Usage: reproducible.sh SOURCE_DIR
set -euo pipefail
source=$(readlink -f "$1")
fail() { echo "FAIL: $*" >&2; exit 1; }
epoch=$(git -C "$source" log -1 --format=%ct 2>/dev/null) \
  || { echo "SKIP: $source is not a git checkout"; exit 77; }
work=$(mktemp -d)
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT

build() {  # SOURCE BUILD
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DWARNINGS_AS_ERRORS=ON >"$2.log" 2>&1 \
    && cmake --build "$2" --parallel "$(nproc)" >>"$2.log" 2>&1 \
    && (cd "$2" && cpack -G DEB -B "$2/packages") >>"$2.log" 2>&1 \
    || { cat "$2.log"; fail "the build in $2 failed"; }
}

one=$work/one/build
two=$work/second-tree/elsewhere/build
copy=$work/second-tree/sources
mkdir -p "$(dirname "$one")" "$(dirname "$two")" "$copy"
(cd "$source" && git ls-files -z --cached --others --exclude-standard \
  | tar --null --files-from=- --ignore-failed-read -cf - 2>/dev/null) | tar -C "$copy" -xf -

(unset SOURCE_DATE_EPOCH; build "$source" "$one")
(umask 0002; export SOURCE_DATE_EPOCH=$epoch TZ=Asia/Vladivostok LC_ALL=C; build "$copy" "$two")

# Shows where two packages differ: the ar members, then the files inside the two tar archives.
explain() {  # DEB_ONE DEB_TWO
  local a=$work/diff/a b=$work/diff/b member
  mkdir -p "$a" "$b"
  diff <(ar tv "$1") <(ar tv "$2") || true
  (cd "$a" && ar x "$1") && (cd "$b" && ar x "$2")
  for member in "$a"/*; do
    member=$(basename "$member")
    cmp -s "$a/$member" "$b/$member" && continue
    echo "differs: $member"
    case $member in
      *.tar.*)
        diff <(tar -tvf "$a/$member" --full-time) <(tar -tvf "$b/$member" --full-time) || true
        mkdir -p "$a/${member%%.*}" "$b/${member%%.*}"
        tar -C "$a/${member%%.*}" -xf "$a/$member" && tar -C "$b/${member%%.*}" -xf "$b/$member"
        diff -r "$a/${member%%.*}" "$b/${member%%.*}" || true ;;
    esac
  done
}

names_one=$(cd "$one/packages" && ls ./*.deb)
names_two=$(cd "$two/packages" && ls ./*.deb)
[ "$names_one" = "$names_two" ] || fail "the builds packed '$names_one' and '$names_two'"
status=0
for name in $names_one; do
  name=${name#./}
  sums=$(cd "$work" && sha256sum "one/build/packages/$name" "second-tree/elsewhere/build/packages/$name")
  echo "$sums"
  if [ "$(awk '{ print $1 }' <<<"$sums" | uniq | wc -l)" -ne 1 ]; then
    explain "$one/packages/$name" "$two/packages/$name" >&2
    echo "FAIL: $name differs between the two builds" >&2
    status=1
  fi
  stamp=$(date -u -d "@$epoch" '+%F %T')
  others=$(dpkg-deb --fsys-tarfile "$one/packages/$name" | TZ=UTC tar -tv --full-time \
             | awk -v stamp="$stamp" '$4 " " $5 != stamp')
  [ -z "$others" ] || { echo "FAIL: not stamped $stamp (the last commit):"$'\n'"$others" >&2; status=1; }
done
exit $status
