#!/usr/bin/env bash
# The menu entry and the AppStream metadata pass the freedesktop and AppStream validators;
# a warning of desktop-file-validate (which still exits 0) fails too.
# Usage: check-metadata.sh PACKAGING_DIR
set -euo pipefail
dir=$1
for desktop in "$dir"/*.desktop; do
  out=$(desktop-file-validate "$desktop" 2>&1) || { echo "$out"; exit 1; }
  [ -z "$out" ] || { echo "$out"; exit 1; }
done
appstreamcli validate --no-net "$dir"/*.metainfo.xml
