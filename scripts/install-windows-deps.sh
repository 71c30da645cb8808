#!/usr/bin/env bash
# Installs the Windows toolchain for `make windows` and `make test-windows`:
# MinGW-w64, wine, NSIS (scripts/packages/windows.txt), and libdeflate, libsodium, OpenSSL,
# libpq and wxWidgets 3.2 cross-built from Debian's own source packages into a cache outside the build
# folder ($VELYRA_WINDOWS_CACHE, default /var/cache/velyra-windows), so that
# it is built once per machine. Idempotent: does nothing when all is there.
# Kept apart from install-deps.sh: the everyday build and CI need none of it.
# With WINE32=1 it also adds the i386 architecture and wine32, so that the
# 32-bit launcher runs too: some hundred i386 libraries, and system packages
# upgraded to the versions of their i386 twins. Best on a machine of your own.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
CACHE=${VELYRA_WINDOWS_CACHE:-/var/cache/velyra-windows}
HOST=x86_64-w64-mingw32
mapfile -t PACKAGES < <(sed 's/#.*//' "$here/packages/windows.txt" | tr -s ' \t' '\n\n' | sed '/^$/d' | sort -u)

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

WX_PREFIX="$CACHE/wx-$HOST"
DEPS_PREFIX="$CACHE/deps-$HOST"
# OpenSSL's headers and import libraries stay out of the program's include
# path: only libpq is built against them, and only its DLLs travel on.
OPENSSL_PREFIX="$CACHE/openssl-$HOST"
if [ -x "$WX_PREFIX/bin/wx-config" ] && [ -f "$DEPS_PREFIX/lib/pkgconfig/libdeflate.pc" ] \
   && [ -f "$DEPS_PREFIX/lib/pkgconfig/libsodium.pc" ] \
   && [ -f "$DEPS_PREFIX/bin/libpq.dll" ] && [ -f "$DEPS_PREFIX/include/libpq-fe.h" ]; then
  exit 0
fi

# `apt-get source` needs a deb-src line for the mirror the machine already uses.
if ! apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -qx Sources; then
  mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Created-By: Packages' 2>/dev/null \
             | grep -m1 '/debian/$' || echo http://deb.debian.org/debian/)
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  echo "install-windows-deps: adding the source lines of $mirror $suite"
  $SUDO tee /etc/apt/sources.list.d/velyra-debian-src.sources >/dev/null <<SRC
Types: deb-src
URIs: $mirror
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  $SUDO "${APT[@]}" update -qq
fi

$SUDO mkdir -p "$CACHE"
$SUDO chown "$(id -u):$(id -g)" "$CACHE"

# Fetches Debian's source package $1 into the current folder and unpacks it
# into $2. apt checks the .dsc against the signed Sources index, dpkg-source
# checks the tarballs against the .dsc (and the .dsc's own signature when the
# uploaders' keyring, Debian's debian-keyring, is installed; else it warns and
# goes on).
fetch_debian_source() {
  echo "install-windows-deps: fetching Debian's $1 source package"
  apt-get source --download-only "$1" >/dev/null 2>&1 \
    || { echo "install-windows-deps: apt-get source $1 failed" >&2; exit 1; }
  local dsc
  dsc=$(ls "$1"_*.dsc)
  dpkg-source --require-valid-signature -x "$dsc" "$2" >/dev/null 2>&1 \
    || dpkg-source -x "$dsc" "$2" >/dev/null
  echo "install-windows-deps: checked and unpacked $dsc"
}

launcher=""
if command -v ccache >/dev/null; then launcher="ccache "; fi

# --- libdeflate for Windows (record archives), from Debian's source package --
if [ ! -f "$DEPS_PREFIX/lib/pkgconfig/libdeflate.pc" ]; then
  work="$CACHE/build-libdeflate"
  rm -rf "$work"
  mkdir -p "$work"
  (
    cd "$work"
    fetch_debian_source libdeflate src
    cd src
    nice -n 10 make -j"${WINDOWS_JOBS:-2}" CC="$launcher$HOST-gcc-posix" AR="$HOST-ar" \
      libdeflatestatic.lib >make.out 2>&1 || { tail -40 make.out >&2; exit 1; }
    mkdir -p "$DEPS_PREFIX/include" "$DEPS_PREFIX/lib/pkgconfig"
    install -m644 libdeflate.h "$DEPS_PREFIX/include/"
    install -m644 libdeflatestatic.lib "$DEPS_PREFIX/lib/libdeflate.a"
    version=$(sed -n 's/^#define LIBDEFLATE_VERSION_STRING[[:space:]]*"\(.*\)"/\1/p' libdeflate.h)
    sed -e "s|@PREFIX@|$DEPS_PREFIX|" -e "s|@LIBDIR@|$DEPS_PREFIX/lib|" \
        -e "s|@INCDIR@|$DEPS_PREFIX/include|" -e "s|@VERSION@|$version|" \
        libdeflate.pc.in >"$DEPS_PREFIX/lib/pkgconfig/libdeflate.pc"
  )
  rm -rf "$work"
  echo "install-windows-deps: libdeflate built into $DEPS_PREFIX"
fi

# --- libsodium for Windows (the password's Argon2id), from Debian's source package
# A static library, linked into the programs as on Linux the shared one is.
if [ ! -f "$DEPS_PREFIX/lib/pkgconfig/libsodium.pc" ]; then
  work="$CACHE/build-libsodium"
  rm -rf "$work"
  mkdir -p "$work"
  (
    cd "$work"
    fetch_debian_source libsodium src
    cd src
    autoreconf -fi >autoreconf.out 2>&1 || { tail -40 autoreconf.out >&2; exit 1; }
    ./configure --host=$HOST --build="$(gcc -dumpmachine)" --prefix="$DEPS_PREFIX" \
      CC="$launcher$HOST-gcc-posix" --disable-shared --enable-static >config.out 2>&1 \
      || { tail -40 config.out >&2; exit 1; }
    echo "install-windows-deps: building libsodium for $HOST"
    start=$(date +%s)
    nice -n 10 make -j"${WINDOWS_JOBS:-2}" >make.out 2>&1 || { tail -40 make.out >&2; exit 1; }
    make install >/dev/null
    echo "install-windows-deps: libsodium built in $(( $(date +%s) - start )) s into $DEPS_PREFIX"
  )
  rm -rf "$work"
fi

# --- OpenSSL for Windows (libpq's TLS), from Debian's source package --------
# Only the two libraries (3.0 builds no manuals without build_docs). They use
# Windows' own threads, and OpenSSL's mingw setting links libgcc statically:
# no MinGW runtime DLL beside them.
if [ ! -f "$OPENSSL_PREFIX/lib/libssl.dll.a" ]; then
  work="$CACHE/build-openssl"
  rm -rf "$work"
  mkdir -p "$work"
  (
    cd "$work"
    fetch_debian_source openssl src
    cd src
    ./Configure mingw64 --cross-compile-prefix=$HOST- --prefix="$OPENSSL_PREFIX" --libdir=lib \
      no-tests shared >config.out 2>&1 || { tail -40 config.out >&2; exit 1; }
    echo "install-windows-deps: building OpenSSL for $HOST"
    start=$(date +%s)
    nice -n 10 make -j"${WINDOWS_JOBS:-2}" build_libs >make.out 2>&1 || { tail -40 make.out >&2; exit 1; }
    make install_dev >/dev/null
    echo "install-windows-deps: OpenSSL built in $(( $(date +%s) - start )) s into $OPENSSL_PREFIX"
  )
  rm -rf "$work"
fi

# --- libpq for Windows (the shared repository), from Debian's source package -
# The program loads libpq.dll at run time (LibPqOnDemand); it needs only the
# client library and the headers libpq-fe.h pulls in. libpq has its own
# Windows threads; -static-libgcc keeps libgcc's DLL away. The DLLs are
# stripped on the way: the installer carries them.
if [ ! -f "$DEPS_PREFIX/bin/libpq.dll" ] || [ ! -f "$DEPS_PREFIX/include/libpq-fe.h" ]; then
  work="$CACHE/build-libpq"
  rm -rf "$work"
  mkdir -p "$work"
  (
    cd "$work"
    fetch_debian_source postgresql-15 src
    cd src
    ./configure --host=$HOST --build="$(gcc -dumpmachine)" \
      CC="$launcher$HOST-gcc-posix" \
      CPPFLAGS="-I$OPENSSL_PREFIX/include" LDFLAGS="-L$OPENSSL_PREFIX/lib -static-libgcc" \
      --with-ssl=openssl --without-readline --without-zlib --without-icu \
      --without-gssapi --without-ldap >config.out 2>&1 || { tail -40 config.out >&2; exit 1; }
    echo "install-windows-deps: building libpq for $HOST"
    start=$(date +%s)
    # src/common and src/port include headers the backend's build generates
    # (utils/errcodes.h and the like). PostgreSQL makes them on its own only
    # when make starts at the top level (MAKELEVEL 0), which is never so under
    # `make windows`: make them first, as its client-only build asks.
    nice -n 10 make -C src/backend generated-headers >>make.out 2>&1 || { tail -40 make.out >&2; exit 1; }
    for part in src/include src/common src/port src/interfaces/libpq; do
      nice -n 10 make -j"${WINDOWS_JOBS:-2}" -C "$part" >>make.out 2>&1 || { tail -40 make.out >&2; exit 1; }
    done
    echo "install-windows-deps: libpq built in $(( $(date +%s) - start )) s"
    mkdir -p "$DEPS_PREFIX/include" "$DEPS_PREFIX/bin"
    install -m644 src/interfaces/libpq/libpq-fe.h src/include/postgres_ext.h \
      src/include/pg_config_ext.h "$DEPS_PREFIX/include/"
    install -m755 src/interfaces/libpq/libpq.dll "$OPENSSL_PREFIX"/bin/lib*-3-x64.dll "$DEPS_PREFIX/bin/"
    "$HOST-strip" --strip-unneeded "$DEPS_PREFIX"/bin/*.dll
  )
  rm -rf "$work"
  echo "install-windows-deps: libpq and OpenSSL's DLLs installed into $DEPS_PREFIX/bin"
fi

# --- wxWidgets 3.2 for Windows, from Debian's source package ----------------
if [ -x "$WX_PREFIX/bin/wx-config" ]; then
  exit 0
fi
work="$CACHE/build-wx"
rm -rf "$work"
mkdir -p "$work"
cd "$work"
fetch_debian_source wxwidgets3.2 wx

# Static libraries of the parts the program uses (base, core, adv, media) with
# the MSW port; Debian's repacked source has no bundled png/jpeg/tiff/expat,
# and the program needs none of them (pictures are SVG, rendered by nanosvg;
# wxSVGFileDC, which would need libpng, is not used).
mkdir -p wx/build-msw
cd wx/build-msw
../configure --host=$HOST --build="$(gcc -dumpmachine)" --prefix="$WX_PREFIX" \
  CC="$launcher$HOST-gcc-posix" CXX="$launcher$HOST-g++-posix" \
  --with-msw --disable-shared --enable-unicode --disable-debug_info \
  --with-zlib=sys --with-regex=builtin --without-libpng --without-libjpeg --without-libtiff \
  --without-expat --without-liblzma --without-libcurl --without-opengl \
  --disable-xrc --disable-aui --disable-ribbon --disable-propgrid --disable-richtext \
  --disable-stc --disable-webview --disable-webrequest --disable-secretstore \
  --disable-sockets --disable-ipc --disable-protocols --disable-url --disable-fs_inet \
  --disable-html --disable-svg --disable-grid --disable-dataviewctrl --disable-treelist \
  --disable-wizarddlg --disable-joystick --enable-mediactrl --disable-tests >config.out 2>&1 \
  || { tail -40 config.out >&2; exit 1; }
echo "install-windows-deps: building wxWidgets for $HOST (takes a while, once per machine)"
start=$(date +%s)
nice -n 10 make -j"${WINDOWS_JOBS:-2}" >make.out 2>&1 || { tail -40 make.out >&2; exit 1; }
make install >/dev/null
echo "install-windows-deps: wxWidgets built in $(( ($(date +%s) - start) / 60 )) min into $WX_PREFIX"
cd "$CACHE"
rm -rf "$work"
