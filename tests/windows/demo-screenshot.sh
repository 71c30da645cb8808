#!/usr/bin/env bash
# Starts velyra.exe --demo under wine on a private Xvfb display, waits for its
# main window, saves a screenshot and closes the program.
# Usage: demo-screenshot.sh WINDOWS_BUILD_DIR OUT.png
set -euo pipefail
win=$(cd "$1" && pwd)
out=$2
export WINEPREFIX=${WINEPREFIX:-$win/wineprefix-tests} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

inner=$(mktemp)
trap 'rm -f "$inner"' EXIT
cat >"$inner" <<'INNER'
set -u
workdir=$(mktemp -d)
wine "$WIN/run/velyra.exe" --demo --workdir "$workdir" >/dev/null 2>&1 &
program=$!
found=""
for _ in $(seq 1 120); do
  found=$(xdotool search --onlyvisible --name '^Velyra' 2>/dev/null | head -1 || true)
  [ -n "$found" ] && break
  sleep 1
done
if [ -z "$found" ]; then
  echo "demo-screenshot: no Velyra window within two minutes" >&2
  import -window root "$OUT" 2>/dev/null || true
  kill "$program" 2>/dev/null; wineserver -k 2>/dev/null
  exit 1
fi
sleep 5  # let it paint
echo "demo-screenshot: window $(xdotool getwindowname "$found")"
import -window root "$OUT"
kill "$program" 2>/dev/null
wineserver -k 2>/dev/null || true
rm -rf "$workdir"
INNER
WIN="$win" OUT="$out" xvfb-run -a -s "-screen 0 1280x1024x24" bash "$inner"
echo "demo-screenshot: $out"
