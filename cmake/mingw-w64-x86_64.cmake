# Cross build for 64-bit Windows with Debian's mingw-w64 (POSIX threads, for std::thread).
# MV_WINDOWS_DEPS is the prefix scripts/windows-deps.sh built the libraries into.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${MV_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The test programs' checks run in the same configure.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MV_WINDOWS_DEPS)
if(MV_WINDOWS_DEPS)
  # Only the cross-built libraries' pkg-config files, never the machine's own.
  set(ENV{PKG_CONFIG_LIBDIR} "${MV_WINDOWS_DEPS}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
endif()
