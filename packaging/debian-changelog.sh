#!/bin/sh
# Writes the Debian changelog of the package from NEWS.md, compressed as Debian wants it: one entry
# per "## VERSION (YYYY-MM-DD)" heading, its "- " items as the entry's "* " items, dated at noon
# UTC of the release day. gzip -n: no name or time stamp in the header.
# Usage: debian-changelog.sh NEWS.md PACKAGE DEBIAN_RELEASE MAINTAINER changelog.Debian.gz
set -eu
news=$1
package=$2
release=$3
maintainer=$4
out=$5

entry_end() {
  [ -n "$date" ] || return 0
  stamp=$(LC_ALL=C date -u -R -d "$date 12:00")
  printf '\n -- %s  %s\n' "$maintainer" "$stamp"
}

changelog() {
  date=
  while IFS= read -r line; do
    case $line in
      '## '*)
        [ -z "$date" ] || { entry_end; echo; }
        version=${line#'## '}
        version=${version%% *}
        date=${line##*'('}
        date=${date%')'}
        printf '%s (%s-%s) unstable; urgency=medium\n\n' "$package" "$version" "$release"
        ;;
      '- '*) [ -z "$date" ] || printf '  * %s\n' "${line#'- '}" ;;
      '  '*) [ -z "$date" ] || printf '    %s\n' "${line#'  '}" ;;
    esac
  done <"$news"
  entry_end
}

text=$(changelog)
printf '%s\n' "$text" | gzip -n9 >"$out"
