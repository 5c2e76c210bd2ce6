#!/usr/bin/env bash
# The menu entry and the AppStream metadata pass the freedesktop and AppStream validators;
# a warning of desktop-file-validate (which still exits 0) fails too.
# Usage: check-metadata.sh DESKTOP_FILE METAINFO_FILE
set -euo pipefail
desktop=$1
metainfo=$2
out=$(desktop-file-validate "$desktop" 2>&1) || { echo "$out"; exit 1; }
[ -z "$out" ] || { echo "$out"; exit 1; }
appstreamcli validate --no-net "$metainfo"
