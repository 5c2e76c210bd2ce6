#!/usr/bin/env bash
# The Windows installer as a school's admin uses it, under Wine in a fresh prefix of its own, on
# the display of with-desktop with a window manager: a silent install puts the program under
# Program Files, its shortcut in the all-users Start menu and its entry in Apps & features; the
# program started from the shortcut's target opens its window and ends when it is closed; a
# newer installer replaces the install in place, also where the admin chose another folder; the
# silent removal that the entry names has removed the install when it returns, and it and
# uninstall.exe /S leave no file and no registry value of it behind once Windows starts again.
# Given an install of the other kind (the 32-bit program on a 64-bit Windows, in its Program Files
# and registry view), the newer installer replaces that in place too, with the program of this
# Windows and one entry.
# Usage: installer-wine.sh WINDOWS_VERSION BITS SETUP VERSION NEWER_SETUP NEWER_VERSION EXE
#                          [OTHER_SETUP OTHER_EXE]
#   WINDOWS_VERSION: what Wine reports (win7, win10); BITS: 64 or 32, the Windows's kind; EXE: the
#   program that the installers install there; OTHER_SETUP: an installer (of VERSION) that installs
#   OTHER_EXE, of the other kind
set -euo pipefail
windows_version=$1
bits=$2
setup=$(readlink -f "$3")
version=$4
newer_setup=$(readlink -f "$5")
newer_version=$6
exe=$(readlink -f "$7")
other_setup=${8:+$(readlink -f "$8")}
other_exe=${9:+$(readlink -f "$9")}
here=$(dirname "$(readlink -f "$0")")
wine_prefix=$here/../win32/wine-prefix
wine_loader=$here/../win32/wine-loader
title=' Единицы измерения информации. Количество информации. Тест 2'
name='Тест: единицы измерения информации'
shortcut_name='Тест — единицы измерения информации.lnk'
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\InformationUnitsTest'
# Where a 64-bit Windows keeps the 32-bit programs' keys.
key32='HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\InformationUnitsTest'

fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
app=
cleanup() {
  [ -z "$app" ] || kill "$app" 2>/dev/null || true
  "$wine_prefix" remove "$work/prefix.path"
  rm -rf "$work"
}
trap cleanup EXIT
kind=()
[ "$bits" = 64 ] || kind=(32-bit)
"$wine_prefix" make "$work/prefix.path" "$windows_version" "${kind[@]}"
prefix=$(cat "$work/prefix.path")
# Only the Windows programs get WINEPREFIX: wine-prefix remove ends every process that has it.
# Each with the loader of its kind, found by its file where it is one of the prefix.
wine() {
  local program=$1
  [[ $program != [A-Z]:\\* ]] || program=$(unix_path "$program")
  WINEPREFIX=$prefix WINEDEBUG=-all "$(WINEPREFIX=$prefix "$wine_loader" "$program")" "$@"
}
wineserver() { WINEPREFIX=$prefix /usr/lib/wine/wineserver "$@"; }
drive_c=$prefix/drive_c
default_dir='C:\Program Files\Information Units Test'
shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/$shortcut_name"

# A registry key with all below it, as reg export writes it, in UTF-8.
export_key() {  # KEY
  rm -f "$work/export.reg"
  wine reg export "$1" "$work/export.reg" /y >/dev/null 2>&1 || return 1
  iconv -f UTF-16 -t UTF-8 "$work/export.reg" | tr -d '\r'
}
# What the prefix holds, to compare with after the removal: its files, and its registry in full
# but for what Wine's display driver writes whenever a program opens the display (its key under a
# new GUID and its date each time) and HKLM\Hardware, which Windows and Wine make anew at every
# start and keep only while the system runs (after the restart below, a snapshot may come before
# Wine has made it again).
snapshot() {  # NAME
  (cd "$drive_c" && find . | LC_ALL=C sort) >"$work/$1.files"
  # A prefix that has just started is still being set up by wineboot, which makes some keys anew:
  # the registry counts once two readings in a row agree.
  local hive settled=false
  rm -f "$work/$1".*.txt "$work/$1".*.last
  for _ in 1 2 3 4 5 6; do
    for hive in HKLM HKCU HKU HKCR; do
      [ ! -f "$work/$1.$hive.txt" ] || mv "$work/$1.$hive.txt" "$work/$1.$hive.last"
      export_key "$hive" >"$work/$1.$hive.reg" || fail "reg export $hive failed"
      awk '/^\[/ { skip = index($0, "[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Video\\") == 1 ||
                         $0 == "[HKEY_LOCAL_MACHINE\\Hardware]" ||
                         index($0, "[HKEY_LOCAL_MACHINE\\Hardware\\") == 1 }
           !skip && !/^"DriverDateData"=/' "$work/$1.$hive.reg" >"$work/$1.$hive.txt"
    done
    settled=true
    for hive in HKLM HKCU HKU HKCR; do
      cmp -s "$work/$1.$hive.txt" "$work/$1.$hive.last" 2>/dev/null || settled=false
    done
    $settled && return 0
  done
  fail "the registry did not settle for the snapshot '$1'"
}
# The uninstall entry's values, as "name=value" lines.
entry() {
  export_key "$key" | sed -n 's/^"\([^"]*\)"=\(.*\)$/\1=\2/p' \
    | sed 's/="\(.*\)"$/=\1/; s/\\\\/\\/g; s/\\"/"/g'
}
value() { sed -n "s/^$1=//p" "$work/entry.txt"; }
unix_path() { local path=${1#C:\\}; echo "$drive_c/${path//\\//}"; }
# The same as find names it in drive_c.
unix_rel() { local path=${1#C:\\}; echo "./${path//\\//}"; }
# The same as an extended regular expression.
# shellcheck disable=SC2016  # sed's pattern, not the shell's
rel_pattern() { unix_rel "$1" | sed 's/[][\.*^$()+?{}|]/\\&/g'; }
install() {  # SETUP VERSION FOLDER [INSTALLER ARGUMENTS...]: FOLDER is where it must be
  local setup=$1 version=$2 dir=$3
  shift 3
  local program_dir
  program_dir=$(unix_path "$dir")
  wine "$setup" /S "$@" || fail "$(basename "$setup") /S $* ended with status $?"
  [ -f "$program_dir/informatics-test.exe" ] || fail "no $program_dir/informatics-test.exe"
  cmp -s "$exe" "$program_dir/informatics-test.exe" || fail "the installed program is not the built one"
  [ -f "$program_dir/uninstall.exe" ] || fail "no uninstaller in $program_dir"
  [ -f "$shortcut" ] || fail "no Start menu shortcut $shortcut"
  entry >"$work/entry.txt" || fail "no Apps & features entry $key"
  local expected
  expected=$(cat <<END
DisplayIcon=$dir\\informatics-test.exe,0
DisplayName=$name
DisplayVersion=$version
InstallLocation=$dir
NoModify=dword:00000001
NoRepair=dword:00000001
Publisher=Information Units Test maintainers
QuietUninstallString="$dir\\uninstall.exe" /S _?=$dir
UninstallString="$dir\\uninstall.exe"
END
  )
  diff <(echo "$expected") <(grep -v '^EstimatedSize=' "$work/entry.txt") \
    || fail "the Apps & features entry differs (above)"
  local size kib
  size=$(value EstimatedSize)
  [[ $size =~ ^dword:[0-9a-f]{8}$ ]] || fail "EstimatedSize is '$size'"
  kib=$(du -k --apparent-size -c "$program_dir"/* | tail -1 | cut -f1)
  { [ $((16#${size#dword:})) -ge $((kib - 1)) ] && [ $((16#${size#dword:})) -le $((kib + 1)) ]; } \
    || fail "EstimatedSize is $((16#${size#dword:})) KiB, the files take $kib KiB"
  echo "installed $version in $dir: $(cd "$program_dir" && echo *), shortcut, Apps & features entry of ${kib} KiB"
}

snapshot before
install "$setup" "$version" "$default_dir"

python3 "$here/lnk.py" "$shortcut" >"$work/lnk.txt"
target=$(sed -n 's/^target=//p' "$work/lnk.txt")
[ "$target" = 'C:\Program Files\Information Units Test\informatics-test.exe' ] \
  || fail "the shortcut starts '$target'"
[ "$(sed -n 's/^icon=//p' "$work/lnk.txt")" = "$target" ] || fail "the shortcut's icon is not the program's"
[ "$(sed -n 's/^icon_index=//p' "$work/lnk.txt")" = 0 ] || fail "the shortcut's icon is not the first"

# Starts PROGRAM (a Windows path) and waits for its window; close_window closes it as the close
# box does and expects the program to end with status 0. Both take seconds under Wine on a busy
# machine, and come as soon as they are done.
bound=120
open_window() {  # PROGRAM
  wine "$1" >"$work/program.log" 2>&1 &
  app=$!
  window=$(timeout $bound xdotool search --sync --onlyvisible --name 'Тест 2' | head -1) \
    || fail "$1 opened no window within $bound s; it $(kill -0 "$app" 2>/dev/null && echo runs || echo ended)," \
            "Wine said: $(tail -n 5 "$work/program.log")"
  shown=$(xdotool getwindowname "$window")
  [ "$shown" = "$title" ] || fail "the window's title is '$shown'"
}
close_window() {
  local status=0
  wmctrl -i -c "$window"
  for _ in $(seq $((bound * 10))); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app" 2>/dev/null && fail "the program still runs $bound s after its window was closed"
  wait "$app" || status=$?
  app=
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
}
open_window "$target"
close_window
echo "started $target from the shortcut: window '$shown', closed, status 0"

# The newer installer over the older one: one program, shortcut and entry, in the older one's folder.
newer_over_older() {  # FOLDER
  install "$newer_setup" "$newer_version" "$1"
  local shortcuts entries
  shortcuts=$(find "$drive_c" -iname '*.lnk' -path '*Start Menu*' | grep -c 'единицы измерения') || true
  [ "$shortcuts" -eq 1 ] || fail "$shortcuts Start menu shortcuts after the newer install"
  entries=$(export_key "${key%\\*}" | grep -c "^\"DisplayName\"=\"$name\"") || true
  [ "$entries" -eq 1 ] || fail "$entries Apps & features entries named $name after the newer install"
}

# The silent removal: as the entry names it for deployment tools ("quiet": in place, to the end,
# with its status), or as an admin starts uninstall.exe /S ("plain": it goes on as a copy of
# itself in a temporary folder and ends at once). Either leaves what it runs from, which Windows
# cannot delete while it runs, for the next start of Windows; the plain one also the uninstall.exe
# it was started as, when the copy came to delete it before it had ended (seen on a busy machine).
# wineboot -r starts the prefix again as Windows would, and the prefix is then as it was before
# the install.
remove() {  # quiet|plain FOLDER
  local how=$1 dir=$2 quiet left hive running
  case $how in
    quiet)
      # The command line whole, as a deployment tool hands it to Windows: wine would quote an
      # argument with a space, and the uninstaller takes _?= only unquoted.
      quiet=$(value QuietUninstallString)
      printf '@%s\r\n@exit /b %%errorlevel%%\r\n' "$quiet" >"$work/quiet.bat"
      wine cmd /c "Z:${work//\//\\}\\quiet.bat" || fail "the quiet removal ended with status $?"
      # Done when it returns: nothing of the install is left but the uninstaller in its folder.
      [ ! -e "$(unix_path "$dir")/informatics-test.exe" ] || fail "the program is still there when the removal returns"
      [ ! -e "$shortcut" ] || fail "the shortcut is still there when the removal returns"
      export_key "$key" >/dev/null && fail "the Apps & features entry is still there when the removal returns"
      running="$(rel_pattern "$dir")(/uninstall\\.exe)?" ;;
    plain)
      wine "$dir\uninstall.exe" /S || fail "uninstall.exe /S ended with status $?"
      running="$(rel_pattern "$dir")(/uninstall\\.exe)?|\\./users/[^/]+/Temp/~nsu[^/]*\\.tmp(/Un\\.exe)?" ;;
  esac
  wineserver -w
  (cd "$drive_c" && find . | LC_ALL=C sort) >"$work/removed.files"
  left=$(comm -13 "$work/before.files" "$work/removed.files")
  if [ -n "$left" ] && grep -Eqvx "$running" <<<"$left"; then
    fail "files left after the removal, besides the uninstaller that ran:"$'\n'"$left"
  fi
  [ -z "$left" ] || echo "left until Windows starts again:"$'\n'"$left"
  DISPLAY='' wine wineboot -r >/dev/null 2>&1
  wineserver -w
  snapshot after
  diff "$work/before.files" "$work/after.files" || fail "files left after the removal (above)"
  for hive in HKLM HKCU HKU HKCR; do
    diff "$work/before.$hive.txt" "$work/after.$hive.txt" \
      || fail "$hive changed by install and removal (above)"
  done
  echo "removed silently ($how): no file, shortcut or registry value left"
}

newer_over_older "$default_dir"
remove quiet "$default_dir"

if [ -n "$other_setup" ]; then
  other_dir='C:\Program Files (x86)\Information Units Test'
  exe=$other_exe key=$key32 install "$other_setup" "$version" "$other_dir"
  newer_over_older "$other_dir"
  export_key "$key32" >/dev/null && fail "the other kind's entry is still there after the newer install"
  echo "the newer installer replaced the install of the other kind in place, with one entry"
  remove quiet "$other_dir"
fi

# /D= takes no quotes, and Wine quotes an argument with a space: a folder name without one.
chosen_dir='C:\Информатика'
install "$setup" "$version" "$chosen_dir" "/D=$chosen_dir"

# While the program runs, it can be neither replaced nor removed: the newer installer and the
# uninstaller say so with their status (ERROR_SHARING_VIOLATION) and leave the install as it was.
# The uninstaller's status comes back only when _?= names its folder, as the quiet removal's
# command does, so that it runs in place and not as a copy of itself.
refused() {  # WHAT PROGRAM [ARGUMENTS...]
  local what=$1 status=0
  shift
  export_key HKLM >"$work/running.reg"
  wine "$@" || status=$?
  [ "$status" -eq 32 ] || fail "$what with the program open ended with status $status, not 32"
  export_key HKLM | diff "$work/running.reg" - || fail "$what with the program open changed the registry"
  cmp -s "$exe" "$(unix_path "$chosen_dir")/informatics-test.exe" || fail "$what changed the program"
  [ -f "$(unix_path "$chosen_dir")/uninstall.exe" ] || fail "$what removed the uninstaller"
  [ -f "$shortcut" ] || fail "$what with the program open removed the shortcut"
}
open_window "$chosen_dir\informatics-test.exe"
refused "the newer installer" "$newer_setup" /S
refused "the quiet removal" "$chosen_dir\uninstall.exe" /S "_?=$chosen_dir"
close_window
echo "with the program open, the newer installer and the removal refused (status 32) and changed nothing"
newer_over_older "$chosen_dir"
[ ! -e "$(unix_path "$default_dir")" ] || fail "the newer installer made $default_dir too"
remove plain "$chosen_dir"
