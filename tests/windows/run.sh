#!/usr/bin/env bash
# The Windows build under wine, in a fresh wine prefix: core_tests.exe;
# velyra-cli.exe against the Linux velyra-cli (a table of command lines, each
# run by both in a working folder of its own: the same standard output, exit
# status and files); velyra.exe --demo under Xvfb with an incident in the
# viewer, saved as a screenshot in $SHOTS (default WINDOWS_BUILD_DIR/shots).
# Usage: run.sh WINDOWS_BUILD_DIR LINUX_BUILD_DIR [core] [cli] [window] (default: all three)
set -euo pipefail

win=$(cd "$1" && pwd)
lin=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
parts=" ${*:3} "
[ "$parts" = "  " ] && parts=" core cli window "
shots=${SHOTS:-$win/shots}
WINEPREFIX=$(mktemp -d /tmp/velyra-wine.XXXXXX)
export WINEPREFIX WINEDEBUG=-all
# wine installs its Mono and Gecko on first use of a prefix unless told not to.
export WINEDLLOVERRIDES="mscoree,mshtml="
# One clock for both programs: wine takes the zone from TZ as the C library does.
export TZ=UTC
work=$(mktemp -d /tmp/velyra-cli-compare.XXXXXX)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX" "$work"' EXIT
wine wineboot --init >/dev/null 2>&1

failed=0
step() { echo "test-windows: $*"; }

# 1. The core tests.
if [[ $parts == *" core "* ]]; then
step "core_tests.exe"
set +e
(cd "$win/tests" && wine ./core_tests.exe --gtest_brief=1) 2>&1 | tr -d '\r' >"$work/core_tests.out"
status=${PIPESTATUS[0]}
set -e
grep -E '^\[  (FAILED|PASSED|SKIPPED) |tests? ran' "$work/core_tests.out" | tail -40
if [ "$status" != 0 ] || ! grep -q '^\[  PASSED  \]' "$work/core_tests.out"; then
  tail -30 "$work/core_tests.out"
  echo "  core_tests.exe FAILED (exit $status)"
  failed=1
fi
# The device clocks across daylight saving: Windows takes the rules from the
# system's zone, and wine makes that the zone TZ names when a process starts.
step "core_tests.exe, the device clocks with Europe/Berlin as the system's zone"
wineserver -w
set +e
(cd "$win/tests" && TZ=Europe/Berlin VELYRA_SYSTEM_ZONE=Europe/Berlin \
   wine ./core_tests.exe --gtest_brief=1 --gtest_filter='*DaylightSaving*:*EastOfUtc*') 2>&1 | tr -d '\r' >"$work/zone.out"
status=${PIPESTATUS[0]}
set -e
wineserver -w
grep -E '^\[  (FAILED|PASSED|SKIPPED) ' "$work/zone.out"
if [ "$status" != 0 ] || ! grep -q '^\[  PASSED  \] 3 tests' "$work/zone.out"; then
  tail -30 "$work/zone.out"
  echo "  the clock tests FAILED (exit $status)"
  failed=1
fi
fi

# 2. The command line, Linux and Windows side by side. Each case: a name and
# the arguments, split by "|"; @KEY@ stands for the record key the saving case printed.
if [[ $parts == *" cli "* ]]; then
step "velyra-cli.exe against velyra-cli"
cases=(
  "version|--version"
  "card make|card|make|card|--incidents|3|--serial|12345678|--last|2024-03-01 10:00:00"
  "card list|card|list|card"
  "card list --json|card|list|card|--json"
  "records save --synth|records|save|--synth|--serial|12345678|--start|2024-03-01 10:00:00"
  "records list|records|list"
  "records show|records|show|@KEY@"
  "records analyse --json|records|analyse|@KEY@|--json"
  "records export|records|export|out.vlr|@KEY@"
  "unknown verb|records|frobnicate"
)
mkdir -p "$work/linux" "$work/windows"
# Paths the programs print name their own working folder, each in its system's spelling.
linux_dir="$work/linux"
windows_dir=$(winepath -w "$work/windows" 2>/dev/null)
# A date text ends in the zone's name as each C library names it (glibc "UTC",
# Windows "UT" for TZ=UTC and long names such as "Greenwich Standard Time"
# without TZ): the name is compared as <zone>.
zone='s/\([0-9][0-9]:[0-9][0-9]:[0-9][0-9]\) [A-Za-z][A-Za-z ]*[A-Za-z]/\1 <zone>/g'
normalise() { # SYSTEM: standard input to standard output
  if [ "$1" = linux ]; then
    sed -e "s|$linux_dir|<workdir>|g" -e "$zone"
  else
    tr -d '\r' | WDIR="$windows_dir" awk 'BEGIN { dir = ENVIRON["WDIR"] } {
      while ((i = index($0, dir)) > 0) {
        rest = substr($0, i + length(dir)); n = match(rest, /[ \t"]|$/); path = substr(rest, 1, n - 1)
        gsub(/\\/, "/", path); $0 = substr($0, 1, i - 1) "<workdir>" path substr(rest, n)
      }
      print }' | sed "$zone"
  fi
}
key=""
printf '  %-22s %-6s %-6s %s\n' case linux windows result
for row in "${cases[@]}"; do
  IFS='|' read -r -a args <<<"$row"
  name=${args[0]}
  args=("${args[@]:1}")
  args=("${args[@]/@KEY@/$key}")
  set +e
  (cd "$work/linux" && "$lin/run/velyra-cli" "${args[@]}" 2>../linux.err | normalise linux >../linux.out
   exit "${PIPESTATUS[0]}")
  ls=$?
  (cd "$work/windows" && wine "$win/run/velyra-cli.exe" "${args[@]}" 2>../windows.err | normalise windows >../windows.out
   exit "${PIPESTATUS[0]}")
  ws=$?
  set -e
  if [ "$ls" = "$ws" ] && cmp -s "$work/linux.out" "$work/windows.out"; then
    result=same
  else
    result=DIFFERENT
    failed=1
  fi
  printf '  %-22s %-6s %-6s %s\n' "$name" "$ls" "$ws" "$result"
  if [ "$result" != same ]; then
    diff "$work/linux.out" "$work/windows.out" | head -20 || true
    sed 's/^/    linux stderr: /' "$work/linux.err" | head -5
    tr -d '\r' <"$work/windows.err" | sed 's/^/    windows stderr: /' | head -5
  fi
  if [ "$name" = "records save --synth" ]; then key=$(tail -1 "$work/linux.out" | awk '{print $NF}'); fi
done
# The files the commands wrote: the card and the saved record byte for byte;
# the archive by its entries (names, sizes and CRCs), since deflate output may
# differ by build.
for folder in card Repository; do
  if diff -r "$work/linux/$folder" "$work/windows/$folder"; then
    printf '  %-22s %-13s %s\n' "$folder files" "" same
  else
    printf '  %-22s %-13s %s\n' "$folder files" "" DIFFERENT
    failed=1
  fi
done
entries() { unzip -v "$1" | awk 'NR > 3 && $7 ~ /^[0-9a-f]{8}$/ {print $1, $7, $8}'; }
if [ -s "$work/linux/out.vlr" ] && diff <(entries "$work/linux/out.vlr") <(entries "$work/windows/out.vlr"); then
  printf '  %-22s %-13s %s\n' "exported archive" "" "same entries"
else
  printf '  %-22s %-13s %s\n' "exported archive" "" DIFFERENT
  failed=1
fi
fi

# 3. The window: velyra.exe --demo with an incident in the viewer.
if [[ $parts == *" window "* ]]; then
step "velyra.exe --demo under Xvfb"
mkdir -p "$shots"
bash "$here/demo-screenshot.sh" "$win" "$shots/velyra-demo-viewer.png" || failed=1
fi

if [ "$failed" != 0 ]; then
  echo "test-windows: FAILED"
  exit 1
fi
echo "test-windows: all passed"
