#!/usr/bin/env bash
# On the desktop of $DISPLAY, with its window manager: starts COMMAND, waits for its one window,
# checks its title and client size, closes it through the window manager as the close box does,
# and expects COMMAND to end with status 0. WM_CLASS is the class that docks match to the menu entry.
# Usage: window-check.sh COMMAND TITLE WIDTH HEIGHT WM_CLASS
set -euo pipefail
usage="usage: window-check.sh COMMAND TITLE WIDTH HEIGHT WM_CLASS"
[ "${1:-}" != --help ] || { echo "$usage"; exit 0; }
[ $# -eq 5 ] || { echo "$usage" >&2; exit 2; }
command=$1
title=$2
width=$3
height=$4
wm_class=$5

fail() { echo "FAIL: $*" >&2; [ ! -s "$log" ] || { echo "--- program output:"; cat "$log"; } >&2; exit 1; }
log=$(mktemp)
app=
cleanup() {
  [ -z "$app" ] || kill "$app" 2>/dev/null || true
  rm -f "$log"
}
trap cleanup EXIT

# Seconds for the window to open, and the program to end, on a busy machine; both come at once otherwise.
bound=60
"$command" >"$log" 2>&1 &
app=$!
windows=$(timeout $bound xdotool search --sync --onlyvisible --name 'Тест 2') || fail "no window within $bound s"
[ "$(wc -l <<<"$windows")" -eq 1 ] || fail "more than one window: $windows"
window=$windows

shown=$(xdotool getwindowname "$window")
[ "$shown" = "$title" ] || fail "title is '$shown'"
info=$(xwininfo -id "$window")
w=$(sed -n 's/^ *Width: //p' <<<"$info")
h=$(sed -n 's/^ *Height: //p' <<<"$info")
[ "$w x $h" = "$width x $height" ] || fail "client area is $w x $h, not $width x $height"
class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\(.*\)"$/\1/p')
[ "$class" = "$wm_class" ] || fail "WM_CLASS class is '$class', not '$wm_class'"
echo "window $window: '$shown', $w x $h, class $class"

wmctrl -i -c "$window"
for _ in $(seq $((bound * 20))); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
kill -0 "$app" 2>/dev/null && fail "still running $bound s after its window was closed"
status=0
wait "$app" || status=$?
app=
[ "$status" -eq 0 ] || fail "ended with status $status"
