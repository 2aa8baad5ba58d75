# Cross build for 64-bit Windows with Debian's MinGW-w64 compilers and the
# libraries tools/windows_deps.sh builds for it (KD_WINDOWS_DEPS). Programs
# run under Wine, in a prefix of our own (KD_WINEPREFIX), never the home
# folder's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
# The -posix compilers: the -win32 ones (which the plain names point at once
# both are installed) have no std::thread, std::mutex or condition_variable.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Only the libraries built for Windows, never the host's nor Debian's
# libz-mingw-w64 in /usr/x86_64-w64-mingw32.
set(KD_WINDOWS_DEPS "" CACHE PATH "zlib, libpng, FreeType, SDL2, Highway and GoogleTest built for Windows")
set(KD_WINEPREFIX "${CMAKE_BINARY_DIR}/wine" CACHE PATH "The Wine prefix programs run in")
# try_compile's projects see the same folders.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KD_WINDOWS_DEPS KD_WINEPREFIX)
set(CMAKE_FIND_ROOT_PATH ${KD_WINDOWS_DEPS})
set(CMAKE_PREFIX_PATH ${KD_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} ${KD_WINDOWS_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Linked statically: the programs need only the system's DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Every step that runs a program (a build helper, gtest_discover_tests,
# ctest) runs it in our prefix, quietly.
find_program(KD_WINE NAMES wine wine64 REQUIRED)
find_program(KD_ENV env REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KD_ENV} WINEPREFIX=${KD_WINEPREFIX} WINEDEBUG=-all
  WINEDLLOVERRIDES=mscoree,mshtml= ${KD_WINE})
