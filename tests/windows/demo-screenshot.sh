#!/usr/bin/env bash
# Starts velyra.exe --demo under wine on a private Xvfb display, waits for its
# main window, opens the emulated ZUZ's first incident in the viewer, saves a
# screenshot of the screen and closes the program.
# Usage: demo-screenshot.sh WINDOWS_BUILD_DIR OUT.png
set -euo pipefail
win=$(cd "$1" && pwd)
out=$2
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
own_prefix=""
if [ -z "${WINEPREFIX:-}" ]; then
  WINEPREFIX=$(mktemp -d /tmp/velyra-wine-demo.XXXXXX)
  own_prefix=$WINEPREFIX
  export WINEPREFIX
  wine wineboot --init >/dev/null 2>&1
fi
inner=$(mktemp)
trap 'rm -f "$inner"; [ -n "$own_prefix" ] && rm -rf "$own_prefix"' EXIT
cat >"$inner" <<'INNER'
set -u
# A wine server still running from commands started without a display (the
# prefix's set-up, the console tests) keeps a desktop without a display driver,
# and every window the program creates then fails: wait for it to end.
wineserver -w
workdir=$(mktemp -d /tmp/velyra-demo.XXXXXX)
wine "$WIN/run/velyra.exe" --demo --workdir "$(winepath -w "$workdir")" >/dev/null 2>&1 &
program=$!
finish() {
  kill "$program" 2>/dev/null
  wineserver -k 2>/dev/null || true
  rm -rf "$workdir"
  exit "$1"
}
# wait_for NAME SECONDS: the id of the first visible window whose title matches.
wait_for() {
  local found=""
  for _ in $(seq 1 "$2"); do
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 1
  done
  return 1
}
# click WINDOW X Y: a left click at a point of the window's client area.
click() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep 2
}
main=$(wait_for 'Velyra - Demo' 120) || {
  echo "demo-screenshot: no Velyra window within two minutes" >&2
  import -window root "$OUT" 2>/dev/null || true
  finish 1
}
sleep 5 # let it paint
echo "demo-screenshot: main window \"$(xdotool getwindowname "$main")\""
import -window root "${OUT%.png}-main.png"
# The home page's first button is the emulated ZUZ, its page's first "ZUZ
# Data", which connects and lists the incidents; a double click on the first
# downloads it and opens the viewer. Xvfb has no window manager, so clicks,
# not keys, at the buttons' places in the window.
click "$main" 244 67
click "$main" 244 34
sleep 25 # the emulated ZUZ's connection
import -window root "${OUT%.png}-list.png"
xdotool mousemove --window "$main" "${ROW_X:-300}" "${ROW_Y:-85}" click --repeat 2 --delay 150 1
viewer=$(wait_for 'Untitled' 90) || {
  echo "demo-screenshot: no viewer within a minute" >&2
  import -window root "$OUT" 2>/dev/null || true
  finish 1
}
sleep 5
echo "demo-screenshot: viewer \"$(xdotool getwindowname "$viewer")\""
import -window root "$OUT"
finish 0
INNER
WIN="$win" OUT="$out" xvfb-run -a -s "-screen 0 1280x1024x24" bash "$inner"
echo "demo-screenshot: $out"
