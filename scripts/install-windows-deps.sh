#!/usr/bin/env bash
# Installs the Windows cross-compilers and wine for `make test-windows`.
# Kept apart from install-deps.sh: about 340 MB that the everyday build and CI
# do not need. Idempotent: does nothing when everything is already there.
# With WINE32=1 it also adds the i386 architecture and wine32, so that the
# 32-bit launcher runs too: some hundred i386 libraries, and system packages
# upgraded to the versions of their i386 twins. Best on a machine of your own.
set -euo pipefail

PACKAGES=(g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine wine64)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
# Another install may hold the package lock for a while: wait for it.
APT=(apt-get -o DPkg::Lock::Timeout=600)

if [ "${WINE32:-0}" = "1" ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "install-windows-deps: adding the i386 architecture"
  $SUDO dpkg --add-architecture i386
  $SUDO "${APT[@]}" update -qq
fi
if [ "${WINE32:-0}" = "1" ]; then PACKAGES+=(wine32:i386); fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "install-windows-deps: installing ${missing[*]}"
  $SUDO "${APT[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO "${APT[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi
