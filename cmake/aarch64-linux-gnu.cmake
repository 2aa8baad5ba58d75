# Cross build for 64-bit ARM with Debian's cross compiler and the arm64
# libraries of Debian multiarch (headers in /usr/include, libraries in
# /usr/lib/aarch64-linux-gnu). Tests run under qemu-user; QEMU_CPU in the
# environment picks the emulated CPU, e.g. its SVE vector length.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Only the arm64 packages' CMake files and pkg-config files, never the host's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The arm64 C library of multiarch (libc6:arm64, which the -dev packages
# bring) runs the programs. No -L /usr/aarch64-linux-gnu: that would load the
# cross toolchain's dynamic loader with multiarch's libc, whose versions
# differ, and creating a thread then hangs.
find_program(KD_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KD_QEMU_AARCH64})
