#!/usr/bin/env bash
# Two release builds of the same sources (the presets release and windows-release, each in a
# folder of its own) give byte-identical packages: the Debian package and, where MinGW-w64 and
# makensis are at hand, the portable .exe and its installer. The first builds
# the checkout itself and leaves SOURCE_DATE_EPOCH to the build (the last commit's time); the
# second builds a fresh copy of the same files (other folder, other modification times) with the
# commit's time given, under another umask, time zone and locale. Every file in the Debian
# package must also carry that time. On a difference it shows where the two files differ.
# Usage: reproducible.sh SOURCE_DIR
set -euo pipefail
source=$(readlink -f "$1")
fail() { echo "FAIL: $*" >&2; exit 1; }
epoch=$(git -C "$source" log -1 --format=%ct 2>/dev/null) \
  || { echo "SKIP: $source is not a git checkout"; exit 77; }
work=$(mktemp -d)
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT

windows=
if command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v makensis >/dev/null; then
  windows=yes
else
  echo "no MinGW-w64 or makensis: the Debian package only"
fi

build() {  # SOURCE BUILD
  local log=$2.log
  { cmake -S "$1" --preset release -B "$2/linux" \
    && cmake --build "$2/linux" --parallel "$(nproc)" \
    && (cd "$2/linux" && cpack -G DEB -B "$2/linux/packages") \
    && if [ -n "$windows" ]; then
         cmake -S "$1" --preset windows-release -B "$2/windows" \
         && cmake --build "$2/windows" --parallel "$(nproc)"
       fi
  } >"$log" 2>&1 || { cat "$log"; fail "the build in $2 failed"; }
}

one=$work/one/build
two=$work/second-tree/elsewhere/build
copy=$work/second-tree/sources
mkdir -p "$one" "$two" "$copy"
(cd "$source" && git ls-files -z --cached --others --exclude-standard \
  | tar --null --files-from=- --ignore-failed-read -cf - 2>/dev/null) | tar -C "$copy" -xf -

(unset SOURCE_DATE_EPOCH; build "$source" "$one")
(umask 0002; export SOURCE_DATE_EPOCH=$epoch TZ=Asia/Vladivostok LC_ALL=C; build "$copy" "$two")

# Shows where two .deb files differ: the ar headers and members, then the files inside the two
# tar archives.
explain_deb() {  # ONE TWO
  local a=$work/diff/a b=$work/diff/b member
  rm -rf "$work/diff" && mkdir -p "$a" "$b"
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

# Compares the files that both builds made under one folder, named by the pattern.
status=0
# shellcheck disable=SC2086 # the pattern is for the shell to expand
compare() {  # FOLDER PATTERN
  local names_one names_two name
  names_one=$(cd "$one/$1" && ls $2)
  names_two=$(cd "$two/$1" && ls $2)
  [ "$names_one" = "$names_two" ] || fail "the builds made '$names_one' and '$names_two' in $1"
  for name in $names_one; do
    (cd "$work" && sha256sum "one/build/$1/$name" "second-tree/elsewhere/build/$1/$name")
    cmp -s "$one/$1/$name" "$two/$1/$name" && continue
    case $name in
      *.deb) explain_deb "$one/$1/$name" "$two/$1/$name" ;;
      *.exe) cmp -l "$one/$1/$name" "$two/$1/$name" | head -20
             diff <(x86_64-w64-mingw32-objdump -x "$one/$1/$name") \
                  <(x86_64-w64-mingw32-objdump -x "$two/$1/$name") | head -40 ;;
    esac >&2
    echo "FAIL: $1/$name differs between the two builds" >&2
    status=1
  done
}

compare linux/packages '*.deb'
stamp=$(date -u -d "@$epoch" '+%F %T')
for deb in "$one"/linux/packages/*.deb; do
  others=$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -tv --full-time \
             | awk -v stamp="$stamp" '$4 " " $5 != stamp')
  [ -z "$others" ] || { echo "FAIL: not stamped $stamp (the last commit):"$'\n'"$others" >&2; status=1; }
done
if [ -n "$windows" ]; then
  compare windows/dist '*.exe'
fi
exit $status
