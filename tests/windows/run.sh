#!/usr/bin/env bash
# The Windows build under wine: core_tests.exe; velyra-cli.exe against the
# Linux velyra-cli (the same command lines in two fresh working folders: the
# same standard output, exit status and card files); velyra.exe --demo under
# Xvfb, with a screenshot of its main window in $SHOTS (default build-windows/shots).
# Usage: run.sh WINDOWS_BUILD_DIR LINUX_BUILD_DIR
set -euo pipefail

win=$(cd "$1" && pwd)
lin=$(cd "$2" && pwd)
shots=${SHOTS:-$win/shots}
export WINEPREFIX="$win/wineprefix-tests" WINEDEBUG=-all
# wine installs its Mono and Gecko on first use of a prefix unless told not to.
export WINEDLLOVERRIDES="mscoree,mshtml="
# One clock for both programs: wine takes the zone from TZ as the C library does.
export TZ=UTC
wine wineboot --init >/dev/null 2>&1

failed=0
step() { echo "test-windows: $*"; }

# 1. The core tests.
step "core_tests.exe"
if ! (cd "$win/tests" && wine ./core_tests.exe --gtest_brief=1 2>&1 | tr -d '\r' | tail -25); then
  failed=1
fi
if [ "${PIPESTATUS[0]:-0}" != 0 ]; then failed=1; fi

# 2. The command line, Linux and Windows side by side.
step "velyra-cli.exe against velyra-cli"
work=$(mktemp -d "$win/cli.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/linux" "$work/windows"
run_both() { # name, arguments...: runs both, compares, leaves the outputs in $work/{linux,windows}.out
  local name=$1
  shift
  local ls ws
  set +e
  (cd "$work/linux" && "$lin/run/velyra-cli" "$@" >../linux.out 2>../linux.err)
  ls=$?
  (cd "$work/windows" && wine "$win/run/velyra-cli.exe" "$@" 2>../windows.err | tr -d '\r' >../windows.out)
  ws=${PIPESTATUS[0]}
  set -e
  if [ "$ls" = "$ws" ] && cmp -s "$work/linux.out" "$work/windows.out"; then
    echo "  same: $name (exit $ls)"
  else
    failed=1
    echo "  DIFFERENT: $name (exit linux $ls, windows $ws)"
    diff "$work/linux.out" "$work/windows.out" | head -20 || true
    sed 's/^/  linux stderr: /' "$work/linux.err" | head -5
    tr -d '\r' <"$work/windows.err" | sed 's/^/  windows stderr: /' | head -5
  fi
}
run_both "version" --version
run_both "card make" card make card --incidents 3 --serial 12345678 --last "2024-03-01 10:00:00"
if diff -r "$work/linux/card" "$work/windows/card" >/dev/null; then
  echo "  same: card files"
else
  failed=1
  echo "  DIFFERENT: card files"
fi
run_both "card list" card list card
run_both "card list --json" card list card --json
run_both "records save --synth" records save --synth --serial 12345678 --start "2024-03-01 10:00:00"
key=$(tail -1 "$work/linux.out" | awk '{print $NF}')
run_both "records list" records list
run_both "records export" records export out.vlr "$key"
if cmp -s "$work/linux/out.vlr" "$work/windows/out.vlr"; then
  echo "  same: the exported archive"
else
  echo "  archives differ in bytes (listing compared instead)"
  if ! diff <(unzip -l "$work/linux/out.vlr" | awk 'NR>3{print $1, $4}') \
            <(unzip -l "$work/windows/out.vlr" | awk 'NR>3{print $1, $4}'); then
    failed=1
    echo "  DIFFERENT: the exported archive's contents"
  fi
fi

# 3. The window: velyra.exe --demo shows its main window.
step "velyra.exe --demo under Xvfb"
mkdir -p "$shots"
bash "$(dirname "$0")/demo-screenshot.sh" "$win" "$shots/velyra-demo.png" || failed=1

if [ "$failed" != 0 ]; then
  echo "test-windows: FAILED"
  exit 1
fi
echo "test-windows: all passed"
