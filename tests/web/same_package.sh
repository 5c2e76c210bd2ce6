#!/bin/sh
# The SCORM package packed again, at another time and under another umask, must be the very bytes
# the build left beside the page.
# usage: same_package.sh BUILT.zip PYTHON scorm_package.py MANIFEST PAGE
set -eu
built=$1 python=$2 script=$3 manifest=$4 page=$5
made=$(mktemp -d)
trap 'rm -rf "$made"' EXIT
(umask 077 && "$python" "$script" "$made/package.zip" "$manifest" "$page")
if ! cmp -s "$built" "$made/package.zip"; then
  echo "the package packed again differs from the build's:" \
    "$(wc -c <"$built") and $(wc -c <"$made/package.zip") bytes" >&2
  exit 1
fi
echo "the same package, once more"
