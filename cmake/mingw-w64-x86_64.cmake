# Cross build for 64-bit Windows with MinGW-w64 on Debian:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The win32-threads flavour of the compilers: cellua starts no threads, and
# this flavour needs no winpthread runtime.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CELLUA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${CELLUA_MINGW_PREFIX}-gcc-win32)
set(CMAKE_CXX_COMPILER ${CELLUA_MINGW_PREFIX}-g++-win32)
set(CMAKE_RC_COMPILER ${CELLUA_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${CELLUA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained executable: the C and C++ runtimes linked in, so that it
# needs only the DLLs every Windows has.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Lets CMake run the test programs it builds.
find_program(CELLUA_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(CELLUA_WINE NAMES wine64 wine)
if(CELLUA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CELLUA_WINE})
endif()
