#!/usr/bin/env bash
# Installs Velyra-Setup-<version>.exe silently into a fresh wine prefix, runs
# the installed velyra-cli.exe --version, uninstalls it and checks that the
# program folder, the Start-menu folder and the uninstall entry are gone.
# Usage: installer-test.sh WINDOWS_BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
setup=$(ls "$build"/Velyra-Setup-*.exe | head -1)
version=$(basename "$setup" .exe | sed 's/^Velyra-Setup-//')
export WINEPREFIX=$(mktemp -d /tmp/velyra-wine-install.XXXXXX) WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
wine wineboot --init >/dev/null 2>&1

failed=0
check() { # what, condition...
  local what=$1
  shift
  if "$@"; then echo "  ok: $what"; else echo "  FAILED: $what"; failed=1; fi
}

echo "installer-test: $(basename "$setup") into a fresh prefix"
# The installer asks for elevation, which wine grants by starting it anew:
# wait for every process of the prefix, not only for the one started.
wine "$setup" /S
wineserver -w
installed="$WINEPREFIX/drive_c/Program Files/Velyra"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Velyra"
check "program folder" test -f "$installed/velyra.exe" -a -f "$installed/velyra-cli.exe" -a -f "$installed/driver-launcher.exe"
check "shared repository's client library" test -f "$installed/libpq.dll" -a -f "$installed/libssl-3-x64.dll" -a -f "$installed/libcrypto-3-x64.dll"
check "catalogues" test -n "$(ls "$installed/ZelOptions" 2>/dev/null)"
check "translations" test -f "$installed/Languages/fr/vlrmsgs.mo"
check "licences" test -s "$installed/Licences/OpenSSL.txt" -a -s "$installed/Licences/wxWidgets.txt"
check "Start-menu entry" test -f "$menu/Velyra.lnk"
answer=$(wine "C:\\Program Files\\Velyra\\velyra-cli.exe" --version | tr -d '\r')
check "velyra-cli.exe --version says $version ($answer)" grep -q "$version" <<<"$answer"
# The installed libpq and OpenSSL load: a refused connection is libpq's answer.
refused=$(wine "C:\\Program Files\\Velyra\\velyra-cli.exe" shared list --server "host=127.0.0.1 port=1 dbname=x" 2>&1 | tr -d '\r' || true)
check "installed libpq answers: ${refused##*failed: }" grep -q "refused" <<<"$refused"
check "uninstall entry" wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velyra' /v DisplayVersion

# _?= keeps the uninstaller in place so that wine waits for it.
wine "C:\\Program Files\\Velyra\\Uninstall.exe" /S "_?=C:\\Program Files\\Velyra"
wineserver -w
# The uninstaller cannot delete itself while it runs in place: all else must be gone.
left=$(ls -A "$installed" 2>/dev/null || true)
check "program folder emptied" test -z "$left" -o "$left" = "Uninstall.exe"
check "Start-menu folder removed" test ! -e "$menu"
[ -e "$menu" ] && ls -la "$menu"
check "uninstall entry removed" bash -c "! wine reg query 'HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velyra' >/dev/null 2>&1"
[ "$failed" = 0 ] && echo "installer-test: passed" || { echo "installer-test: FAILED"; exit 1; }
