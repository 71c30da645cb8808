#!/usr/bin/env bash
# Runs the Windows driver launcher under wine, each width that wine on this
# machine can run, against fake installers: no "Drivers" folder, an installer
# that exits with 5, and the installer for the width with its working directory.
# Usage: wine-test.sh DIR, where DIR holds x64/ and x86/driver-launcher.exe.
# Needs no display: the launcher and the fake installers open no window.
set -euo pipefail

build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
WINEPREFIX=$(mktemp -d /tmp/velyra-wine-launcher.XXXXXX)
export WINEPREFIX WINEDEBUG=-all
# wine installs its Mono and Gecko on first use of a prefix unless told not to.
export WINEDLLOVERRIDES="mscoree,mshtml="

flags=(-std=c++17 -O2 -Wall -Wextra -static -s)
x86_64-w64-mingw32-g++ "${flags[@]}" -o "$build/x64/doinstx64.exe" "$here/FakeInstaller.cpp"
i686-w64-mingw32-g++ "${flags[@]}" -o "$build/x86/doinstx86.exe" "$here/FakeInstaller.cpp"

echo "wine-test: preparing the wine prefix $WINEPREFIX"
wine wineboot --init >/dev/null 2>&1

passed=0
failed=0
check() { # name, expected, actual
  if [ "$2" == "$3" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAILED: %s\n--- expected\n%s\n--- actual\n%s\n' "$1" "$2" "$3"
  fi
}

start="Running dpinst depending on the underlying platform"
width_line="We are on a 64 bit OS." # wine64's prefix is a 64-bit Windows
runs=$(mktemp -d "$build/runs.XXXXXX")
trap 'wineserver -k 2>/dev/null || true; rm -rf "$runs" "$WINEPREFIX"' EXIT

for width in x64 x86; do
  launcher="$build/$width/driver-launcher.exe"
  # wine says nothing useful and exits with 0 when it cannot run a width
  # (32-bit programs need Debian's wine32 beside wine64): probe with an exit code.
  set +e
  LAUNCHER_TEST_EXIT=7 wine "$build/$width/doinst$width.exe" >/dev/null 2>&1
  probe=$?
  set -e
  if [ "$probe" -ne 7 ]; then
    echo "wine-test: SKIPPED $width: wine cannot run $width programs here"
    continue
  fi

  for case in no-drivers exit-5 exit-0; do
    dir="$runs/$width-$case"
    mkdir -p "$dir"
    if [ "$case" != no-drivers ]; then
      mkdir -p "$dir/Drivers/x86" "$dir/Drivers/x64"
      cp "$build/x86/doinstx86.exe" "$dir/Drivers/x86/"
      cp "$build/x64/doinstx64.exe" "$dir/Drivers/x64/"
    fi
    code=${case#exit-}
    set +e
    out=$(cd "$dir" && LAUNCHER_TEST_EXIT=$code LAUNCHER_TEST_RECORD="$(winepath -w "$dir/ran")" \
          wine "$launcher" 2>/dev/null | tr -d '\r')
    status=$?
    set -e
    check "$width $case: exit code" 0 "$status"
    if [ "$case" == no-drivers ]; then
      # The system's text ends in a line break of its own, hence the blank line.
      error=$(sed -n 3p <<<"$out")
      case "$error" in "ERROR: CreateProcess(): 0x"*": "?*) error=matched ;; esac
      check "$width $case: output" "$start
$width_line
matched

No process created" "$(awk -v line="$error" 'NR == 3 { $0 = line } { print }' <<<"$out")"
      check "$width $case: nothing ran" "" "$(cat "$dir/ran" 2>/dev/null)"
    else
      check "$width $case: output" "$start
$width_line
CreateProcess succeeded
Process finished.
Process exit code = 0x$code
Thread exit code = 0x$code" "$out"
      check "$width $case: the x64 installer ran in its folder" \
            "doinstx64.exe $(winepath -w "$dir/Drivers/x64")" "$(cat "$dir/ran" 2>/dev/null | tr -d '\r')"
    fi
  done
done

echo "wine-test: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
