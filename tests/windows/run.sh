#!/usr/bin/env bash
# The Windows build under wine, in a fresh wine prefix: core_tests.exe;
# velyra-cli.exe against the Linux velyra-cli (a table of command lines, each
# run by both in a working folder of its own: the same standard output, exit
# status and files); the same for the shared repository, each against a
# database of its own on a throwaway PostgreSQL server reached over TLS;
# velyra.exe --demo under Xvfb with an incident in the viewer, saved as a
# screenshot in $SHOTS (default WINDOWS_BUILD_DIR/shots).
# Usage: run.sh WINDOWS_BUILD_DIR LINUX_BUILD_DIR [core] [cli] [shared] [window] (default: all four)
set -euo pipefail

win=$(cd "$1" && pwd)
lin=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
parts=" ${*:3} "
[ "$parts" = "  " ] && parts=" core cli shared window "
shots=${SHOTS:-$win/shots}
WINEPREFIX=$(mktemp -d /tmp/velyra-wine.XXXXXX)
export WINEPREFIX WINEDEBUG=-all
# wine installs its Mono and Gecko on first use of a prefix unless told not to.
export WINEDLLOVERRIDES="mscoree,mshtml="
# One clock for both programs: wine takes the zone from TZ as the C library does.
export TZ=UTC
work=$(mktemp -d /tmp/velyra-cli-compare.XXXXXX)
source "$here/throwaway-postgres.sh"
trap 'wineserver -k 2>/dev/null || true; pg_stop; rm -rf "$WINEPREFIX" "$work"' EXIT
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

# Command lines run by both programs side by side, each in its own working
# folder ($work/linux/DIR, $work/windows/DIR): the same standard output (paths
# of the working folder and zone names made alike) and exit status.
mkdir -p "$work/linux" "$work/windows"
# Paths the programs print name their own working folder, each in its system's spelling.
linux_dir="$work/linux"
windows_dir=$(winepath -w "$work/windows" 2>/dev/null)
# A date text ends in the zone's name as each C library names it (glibc "UTC",
# Windows "UT" for TZ=UTC and long names such as "Greenwich Standard Time"
# without TZ): the name is compared as <zone>.
zone='s/\([0-9][0-9]:[0-9][0-9]:[0-9][0-9]\) [A-Za-z][A-Za-z ]*[A-Za-z]/\1 <zone>/g'
# Times the server stamps (uploads, reviews, the audit trail) are today's: <now>.
now="s/$(date -u +%Y-%m-%d)[ T][0-9:.+-]*/<now>/g"
normalise() { # SYSTEM: standard input to standard output
  if [ "$1" = linux ]; then
    sed -e "s|$linux_dir|<workdir>|g" -e "$zone" -e "$now"
  else
    tr -d '\r' | WDIR="$windows_dir" awk 'BEGIN { dir = ENVIRON["WDIR"] } {
      while ((i = index($0, dir)) > 0) {
        rest = substr($0, i + length(dir)); n = match(rest, /[ \t"]|$/); path = substr(rest, 1, n - 1)
        gsub(/\\/, "/", path); $0 = substr($0, 1, i - 1) "<workdir>" path substr(rest, n)
      }
      print }' | sed -e "$zone" -e "$now"
  fi
}
# @SERVER@ in the arguments: each program's own database ($linux_server, $windows_server).
linux_server=""
windows_server=""
compare() { # NAME DIR ARGUMENTS...: one row of the table; the outputs stay in $work/{linux,windows}.{out,err}
  local name=$1 dir=$2 ls ws result
  shift 2
  mkdir -p "$work/linux/$dir" "$work/windows/$dir"
  set +e
  (cd "$work/linux/$dir" && "$lin/run/velyra-cli" "${@//@SERVER@/$linux_server}" 2>"$work/linux.err" \
     | normalise linux >"$work/linux.out"
   exit "${PIPESTATUS[0]}")
  ls=$?
  (cd "$work/windows/$dir" && wine "$win/run/velyra-cli.exe" "${@//@SERVER@/$windows_server}" 2>"$work/windows.err" \
     | normalise windows >"$work/windows.out"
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
}
# Runs a table of cases, each "NAME|DIR|ARGUMENT|...": @KEY@ stands for the
# record key the case named "records save --synth" printed.
compare_table() { # CASE...
  local row name dir key=""
  local -a args
  printf '  %-22s %-6s %-6s %s\n' case linux windows result
  for row in "$@"; do
    IFS='|' read -r -a args <<<"$row"
    name=${args[0]}
    dir=${args[1]}
    args=("${args[@]:2}")
    compare "$name" "$dir" "${args[@]/@KEY@/$key}"
    if [ "$name" = "records save --synth" ]; then key=$(tail -1 "$work/linux.out" | awk '{print $NF}'); fi
  done
}
same_folders() { # WHAT FOLDER: the folder of the same name in both working folders, byte for byte
  if diff -r "$work/linux/$2" "$work/windows/$2"; then
    printf '  %-22s %-13s %s\n' "$1" "" same
  else
    printf '  %-22s %-13s %s\n' "$1" "" DIFFERENT
    failed=1
  fi
}

# 2. The command line, Linux and Windows side by side.
if [[ $parts == *" cli "* ]]; then
step "velyra-cli.exe against velyra-cli"
compare_table \
  "version|.|--version" \
  "card make|.|card|make|card|--incidents|3|--serial|12345678|--last|2024-03-01 10:00:00" \
  "card list|.|card|list|card" \
  "card list --json|.|card|list|card|--json" \
  "records save --synth|.|records|save|--synth|--serial|12345678|--start|2024-03-01 10:00:00" \
  "records list|.|records|list" \
  "records show|.|records|show|@KEY@" \
  "records analyse --json|.|records|analyse|@KEY@|--json" \
  "records export|.|records|export|out.vlr|@KEY@" \
  "unknown verb|.|records|frobnicate"
# The files the commands wrote: the card and the saved record byte for byte;
# the archive by its entries (names, sizes and CRCs), since deflate output may
# differ by build.
same_folders "card files" card
same_folders "Repository files" Repository
entries() { unzip -v "$1" | awk 'NR > 3 && $7 ~ /^[0-9a-f]{8}$/ {print $1, $7, $8}'; }
if [ -s "$work/linux/out.vlr" ] && diff <(entries "$work/linux/out.vlr") <(entries "$work/windows/out.vlr"); then
  printf '  %-22s %-13s %s\n' "exported archive" "" "same entries"
else
  printf '  %-22s %-13s %s\n' "exported archive" "" DIFFERENT
  failed=1
fi
fi

# 3. The shared repository: a record saved in one working folder ("ambulance"),
# pushed, listed, pulled into another ("office"), reviewed and audited; each
# program against a database of its own on one throwaway server, over TLS.
if [[ $parts == *" shared "* ]]; then
step "velyra-cli.exe shared against velyra-cli shared, over TLS"
if ! pg_start >"$work/pg_start.out"; then
  echo "  FAILED: no throwaway PostgreSQL server: $(cat "$work/pg_start.out")"
  failed=1
else
  pg_create_database velyra_linux
  pg_create_database velyra_windows
  server="host=127.0.0.1 port=$PG_PORT user=$PG_USER sslmode=require connect_timeout=20"
  linux_server="$server dbname=velyra_linux"
  windows_server="$server dbname=velyra_windows"
  compare_table \
    "records save --synth|shared/ambulance|records|save|--synth|--serial|12345678|--start|2024-03-01 10:00:00" \
    "shared init|shared/office|shared|init|--server|@SERVER@" \
    "shared push|shared/ambulance|shared|push|@KEY@|--server|@SERVER@" \
    "shared push again|shared/ambulance|shared|push|@KEY@|--server|@SERVER@" \
    "shared list|shared/office|shared|list|--server|@SERVER@" \
    "shared pull|shared/office|shared|pull|@KEY@|--server|@SERVER@" \
    "shared review|shared/office|shared|review|@KEY@|--state|reviewed|--note|good CPR|--server|@SERVER@" \
    "shared list --state|shared/office|shared|list|--state|reviewed|--server|@SERVER@" \
    "shared audit|shared/office|shared|audit|--server|@SERVER@" \
    "shared pull unknown|shared/office|shared|pull|AED99999999010326143005|--server|@SERVER@"
  same_folders "pulled files" shared/office/Repository
  # What Windows pulled is what it pushed, byte for byte.
  if diff -r "$work/windows/shared/ambulance/Repository" "$work/windows/shared/office/Repository"; then
    printf '  %-22s %-13s %s\n' "pushed = pulled" "" same
  else
    printf '  %-22s %-13s %s\n' "pushed = pulled" "" DIFFERENT
    failed=1
  fi
  # Step by step, as the program's windows connect: the Windows wait on the socket through a TLS handshake.
  set +e
  (cd "$win/tests" && VELYRA_TEST_SERVER="$windows_server" wine ./core_tests.exe \
     --gtest_filter='ConnectAttemptTest.*') 2>&1 | tr -d '\r' >"$work/connect.out"
  set -e
  if grep -q '^\[  PASSED  \] 2 tests' "$work/connect.out"; then
    printf '  %-22s %-13s %s\n' "connect step by step" "" passed
  else
    printf '  %-22s %-13s %s\n' "connect step by step" "" FAILED
    grep -E 'Failure|Expected|Which is|message|^\[' "$work/connect.out" | head -10
    failed=1
  fi
  # The server takes TLS connections only: without TLS the Windows client is turned away.
  compare "shared without TLS" shared/office shared list --server "${windows_server/sslmode=require/sslmode=disable}"
  if grep -q "no encryption" "$work/windows.err"; then
    printf '  %-22s %-13s %s\n' "refused without TLS" "" yes
  else
    printf '  %-22s %-13s %s\n' "refused without TLS" "" NO
    tr -d '\r' <"$work/windows.err" | sed 's/^/    windows stderr: /' | head -5
    failed=1
  fi
fi
fi

# 4. The window: velyra.exe --demo with an incident in the viewer.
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
