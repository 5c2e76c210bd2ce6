#!/usr/bin/env bash
# lintian, Debian's own check, finds no error and no warning in the built package. Its
# informational and pedantic notes are shown; those that stay, and the package's one override,
# are explained in the README.
# Usage: lintian.sh DEB_DIR
set -euo pipefail
debs=("$1"/*.deb)
[ -f "${debs[0]}" ] || { echo "FAIL: no .deb in $1" >&2; exit 1; }
# As root lintian warns on stderr that it should not run as root; that is no finding.
lintian --fail-on error,warning --display-info --pedantic "${debs[@]}" \
  2> >(grep -v '^running with root privileges is not recommended!$' >&2)
