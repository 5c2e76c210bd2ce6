#!/bin/sh
# The page's fonts made again, under two other hash seeds of Python's and at another time, must be
# the very bytes the build put into the page.
# usage: same_fonts.sh BUILT.css PYTHON subset_fonts.py ARGUMENTS...
set -eu
built=$1 python=$2 script=$3
shift 3
made=$(mktemp -d)
trap 'rm -rf "$made"' EXIT
for seed in 1 2; do
  PYTHONHASHSEED=$seed "$python" "$script" "$made/fonts-$seed.css" "$@"
  if ! cmp -s "$built" "$made/fonts-$seed.css"; then
    echo "fonts made again under hash seed $seed differ from the page's:" \
      "$(wc -c <"$built") and $(wc -c <"$made/fonts-$seed.css") bytes" >&2
    exit 1
  fi
done
echo "the same fonts, twice more"
