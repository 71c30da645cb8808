# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the POSIX thread
# model, for std::thread and std::mutex) against the wxWidgets that
# scripts/install-windows-deps.sh builds into the cache, with libdeflate, libsodium, libpq and OpenSSL.
# `make windows` uses it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VELYRA_MINGW_HOST x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${VELYRA_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELYRA_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${VELYRA_MINGW_HOST}-windres)

if(DEFINED ENV{VELYRA_WINDOWS_CACHE})
  set(VELYRA_WINDOWS_CACHE $ENV{VELYRA_WINDOWS_CACHE})
else()
  set(VELYRA_WINDOWS_CACHE /var/cache/velyra-windows)
endif()
set(VELYRA_WX_PREFIX ${VELYRA_WINDOWS_CACHE}/wx-${VELYRA_MINGW_HOST})
set(WX_CONFIG ${VELYRA_WX_PREFIX}/bin/wx-config CACHE FILEPATH "wx-config of the cross-built wxWidgets")

set(VELYRA_DEPS_PREFIX ${VELYRA_WINDOWS_CACHE}/deps-${VELYRA_MINGW_HOST})

# pkg-config sees only the libraries built for Windows, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} ${VELYRA_DEPS_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
# Static zlib, as the toolkit links it: no zlib1.dll beside the programs.
set(ZLIB_USE_STATIC_LIBS ON)

set(CMAKE_FIND_ROOT_PATH /usr/${VELYRA_MINGW_HOST} ${VELYRA_WX_PREFIX} ${VELYRA_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs that need no MinGW DLLs beside them: the C and C++ runtimes and
# winpthreads are linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
