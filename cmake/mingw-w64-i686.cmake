# Cross-compiles Wendrop for 32-bit Windows, the editions that still run DOS programs, with
# Debian's mingw-w64 toolchain, and runs the built programs and tests under 32-bit Wine:
#   cmake -S . -B build-windows32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
# The posix-threads variant of the compiler is the one GoogleTest builds with.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything linked in: a DLL that Wine cannot find ends a run before it prints anything.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Debian's 32-bit loader (package wine32) lies outside PATH, where `wine` is a script that
# picks a loader; elsewhere `wine` is the loader itself. Without Wine the build still
# cross-compiles, but CTest cannot run the tests.
find_program(WENDROP_WINE NAMES wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(WENDROP_WINE NAMES wine)
if(WENDROP_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WENDROP_WINE})
endif()
# Wine shows this machine's root as drive Z:, so that is where the tests find the built
# programs and the source tree.
set(WENDROP_TEST_PATH_PREFIX Z:)
