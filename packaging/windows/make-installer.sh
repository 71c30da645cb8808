#!/usr/bin/env bash
# Makes Velyra-Setup-<version>.exe from the run folder of the Windows build.
# Usage: make-installer.sh WINDOWS_BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
version=$(sed -n 's/^project(Velyra VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")
out="$build/Velyra-Setup-$version.exe"
makensis -V2 -DVERSION="$version" -DRUNDIR="$build/run" -DOUTFILE="$out" "$here/velyra.nsi"
echo "$out ($(du -k "$out" | cut -f1) KiB)"
