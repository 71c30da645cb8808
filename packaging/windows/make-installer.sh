#!/usr/bin/env bash
# Makes Velyra-Setup-<version>.exe from the run folder of the Windows build.
# Usage: make-installer.sh WINDOWS_BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
version=$(sed -n 's/^project(Velyra VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")
out="$build/Velyra-Setup-$version.exe"
# The shared repository's client library, which `make windows` copies from the
# cache of scripts/install-windows-deps.sh: said plainly rather than by makensis.
for dll in libpq.dll libssl-3-x64.dll libcrypto-3-x64.dll; do
  [ -f "$build/run/$dll" ] || { echo "make-installer: $build/run/$dll is missing (run make windows)" >&2; exit 1; }
done
makensis -V2 -DVERSION="$version" -DRUNDIR="$build/run" -DOUTFILE="$out" "$here/velyra.nsi"
echo "$out ($(du -k "$out" | cut -f1) KiB)"
