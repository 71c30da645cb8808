#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need,
# and generates the system locales of the eight interface languages.
# Idempotent: does nothing when everything is already there.
set -euo pipefail

# The package lists in scripts/packages/*.txt: one name a line, "#" starts a comment.
# windows.txt is install-windows-deps.sh's: the everyday build and CI do not need it.
lists=()
for f in "$(dirname "$0")"/packages/*.txt; do
  [ "$(basename "$f")" = windows.txt ] || lists+=("$f")
done
mapfile -t PACKAGES < <(sed 's/#.*//' "${lists[@]}" | tr -s ' \t' '\n\n' | sed '/^$/d' | sort -u)
LOCALES=(en_GB fr_FR de_DE it_IT es_ES pt_BR tr_TR ru_RU)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# wxLocale needs the system locale of a language to switch to it.
have=$(locale -a 2>/dev/null | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
need_gen=0
for l in "${LOCALES[@]}"; do
  key=$(echo "$l.utf8" | tr 'A-Z' 'a-z')
  if ! grep -qx "$key" <<<"$have"; then
    need_gen=1
    if ! grep -q "^$l.UTF-8 UTF-8" /etc/locale.gen 2>/dev/null; then
      echo "$l.UTF-8 UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    fi
  fi
done
if [ $need_gen -eq 1 ]; then
  echo "install-deps: generating locales"
  $SUDO locale-gen >/dev/null
fi
