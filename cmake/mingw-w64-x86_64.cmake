# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the posix
# thread model, which std::thread needs). The libraries built for it by
# tools/windows-libs.sh live under GLOWTESSERA_WIN_PREFIX.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_ASM_COMPILER ${triple}-gcc-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${triple}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT GLOWTESSERA_WIN_PREFIX)
  set(GLOWTESSERA_WIN_PREFIX "$ENV{GLOWTESSERA_WIN_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${triple} "${GLOWTESSERA_WIN_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the cross-built libraries' files and zlib's. The
# compiler checks read this file again without the prefix: they must leave
# the setting alone.
if(GLOWTESSERA_WIN_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} "${GLOWTESSERA_WIN_PREFIX}/lib/pkgconfig:/usr/${triple}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()

# One .exe with no DLLs beside it: the C and C++ runtimes, winpthreads and
# every library linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
