#!/usr/bin/env bash
# The portable .exe as it is handed out: a GUI program (no console), linked statically, importing
# only DLLs that every Windows from 7 to 11 has, with its manifest and version information.
#   exe-check.sh EXE ARCHITECTURE VERSION    (ARCHITECTURE: x86_64 or i686)
set -euo pipefail
exe=$1 architecture=$2 version=$3
headers=$(x86_64-w64-mingw32-objdump -p "$exe")
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

grep -q 'Subsystem[[:space:]]*00000002[[:space:]]*(Windows GUI)' <<<"$headers" || fail "not a Windows GUI program"
# The file header's machine, which Windows reads first, and the optional header's kind.
case $architecture in
  x86_64) machine=i386:x86-64 magic=020b kind="64-bit (PE32+)" ;;
  i686) machine=i386 magic=010b kind="32-bit (PE32)" ;;
  *) echo "exe-check.sh: unknown architecture $architecture" >&2; exit 2 ;;
esac
grep -q "^architecture: $machine," < <(x86_64-w64-mingw32-objdump -f "$exe") || fail "not code for $architecture"
grep -q "^Magic[[:space:]]*$magic" <<<"$headers" || fail "not a $kind program"
# Made for Windows 7 and later, not with the compatibility of programs from before Vista.
{ grep -q '^MajorSubsystemVersion[[:space:]]*6$' <<<"$headers" &&
  grep -q '^MinorSubsystemVersion[[:space:]]*1$' <<<"$headers"; } || fail "subsystem version is not 6.1"
# The system's own DLLs only: no C++ runtime, pthreads or any DLL that would have to lie beside it.
# Nor the OLE ones (ole32, OLEACC, OLEAUT32): a screen reader's first question loads them, so
# that a start without one does not.
allowed='^(KERNEL32|USER32|GDI32|COMCTL32|UxTheme|msvcrt)\.dll$'
imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
echo "imports: $(tr '\n' ' ' <<<"$imports")"
[ -n "$imports" ] || fail "no import table"
while read -r dll; do
  # Windows reads the names in any case, and import libraries differ in theirs.
  [[ ${dll,,} =~ ${allowed,,} ]] || fail "imports $dll"
done <<<"$imports"

# The manifest: common controls 6, per-monitor DPI (with the older setting beside it), Windows 7
# among the versions it is made for.
for text in 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' \
            '<dpiAwareness' 'PerMonitorV2' '<dpiAware ' '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}' \
            '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' 'level="asInvoker"'; do
  grep -aqF "$text" "$exe" || fail "the manifest lacks $text"
done
# The version information, in UTF-16 as Windows reads it.
python3 - "$exe" "$version" <<'PY' || status=1
import sys
data = open(sys.argv[1], "rb").read()
for text in ("ProductName", "Тест: единицы измерения информации", "FileDescription",
             "ProductVersion", sys.argv[2]):
    if text.encode("utf-16-le") not in data:
        print(f"FAIL: the version information lacks {text}", file=sys.stderr)
        sys.exit(1)
PY
echo "$architecture, size: $(stat -c %s "$exe") bytes"
exit $status
