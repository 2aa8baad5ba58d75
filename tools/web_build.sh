#!/usr/bin/env bash
# Builds the WebAssembly edition with Debian's Emscripten.
#
#   tools/web_build.sh [st|mt|both] [cmake --build arguments...]
#
# st: one thread, for any page; mt: pthreads, for cross-origin isolated
# pages (COOP/COEP headers). Default: both. Folders, all git-ignored:
#   build-web/deps/src/PKG        Debian's sources (apt-get source), unpacked once
#   build-web/deps/VARIANT/       FreeType, libpng, zlib, GoogleTest built for wasm
#   build-web/st, build-web/mt    the program's build (emcmake cmake), with ctest
# Repeat runs reuse the built libraries and rebuild only what changed.
#
# Sourced (`source tools/web_build.sh`), it only defines the functions:
#   kd_web_env                 installs what is missing, sets NODE_PATH
#   kd_web_build VARIANT [ARGS...]   deps + configure + build into build-web/VARIANT
#   kd_web_dir VARIANT         prints the build folder
# Tests: ctest --test-dir build-web/st (node runs each test binary).

kd_web_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=tools/packages.sh
source "$kd_web_root/tools/packages.sh"
# shellcheck source=tools/web_sources.sh
source "$kd_web_root/tools/web_sources.sh"

# dpkg-dev unpacks the source packages with their Debian patches.
KD_WEB_PACKAGES=(emscripten node-acorn dpkg-dev cmake ninja-build googletest)

kd_web_env() {
  kd_install_packages "${KD_WEB_PACKAGES[@]}" || return 1
  # Emscripten's JavaScript optimiser needs Debian's acorn, which Node finds
  # only through NODE_PATH.
  local acorn
  # (awk reads the whole list: a reader that stops early would kill dpkg
  # with SIGPIPE, which pipefail turns into a failure.)
  acorn=$(dpkg -L node-acorn | awk '/\/acorn\/package\.json$/ && !seen { print; seen = 1 }')
  local dir="${acorn%/acorn/package.json}"
  case ":${NODE_PATH:-}:" in
  *":$dir:"*) ;;
  *) export NODE_PATH="$dir${NODE_PATH:+:$NODE_PATH}" ;;
  esac
  kd_web_jobs=${KD_JOBS:-$(nproc 2>/dev/null || echo 2)}
  kd_web_node=$(command -v node)
}

kd_web_dir() {
  echo "$kd_web_root/build-web/$1"
}

# Configures, builds and installs one library with emcmake, once per variant.
kd_web_dep() {
  local variant=$1 name=$2 src=$3
  shift 3
  local prefix="$kd_web_root/build-web/deps/$variant"
  [ -f "$prefix/.built-$name" ] && return 0
  local flags="-fexceptions"
  [ "$variant" = mt ] && flags="$flags -pthread"
  local build="$kd_web_root/build-web/deps/build-$variant-$name"
  echo "Building $name for WebAssembly ($variant)"
  emcmake cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$kd_web_node" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$build.log" 2>&1 &&
    cmake --build "$build" -j "$kd_web_jobs" >>"$build.log" 2>&1 &&
    cmake --install "$build" >>"$build.log" 2>&1 || {
    echo "Building $name failed; see $build.log" >&2
    return 1
  }
  touch "$prefix/.built-$name"
}

# zlib's CMake file wants Windows resources that Debian's source leaves
# out; its own configure script works with emconfigure, in a copy.
kd_web_zlib() {
  local variant=$1 src=$2
  local prefix="$kd_web_root/build-web/deps/$variant"
  [ -f "$prefix/.built-zlib" ] && return 0
  local build="$kd_web_root/build-web/deps/build-$variant-zlib"
  local flags="-O2 -fexceptions"
  [ "$variant" = mt ] && flags="$flags -pthread"
  echo "Building zlib for WebAssembly ($variant)"
  rm -rf "$build" && cp -r "$src" "$build" &&
    (cd "$build" && CFLAGS="$flags" emconfigure ./configure --static --prefix="$prefix" &&
      emmake make -j "$kd_web_jobs" libz.a && emmake make install) >"$build.log" 2>&1 || {
    echo "Building zlib failed; see $build.log" >&2
    return 1
  }
  touch "$prefix/.built-zlib"
}

kd_web_deps() {
  local variant=$1 sources="$kd_web_root/build-web/deps/src"
  local prefix="$kd_web_root/build-web/deps/$variant"
  kd_debian_source zlib "$sources/zlib" || return 1
  kd_debian_source libpng1.6 "$sources/libpng" || return 1
  kd_debian_source freetype "$sources/freetype" || return 1
  kd_web_zlib "$variant" "$sources/zlib" || return 1
  kd_web_dep "$variant" libpng "$sources/libpng" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
    -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
    -DZLIB_ROOT="$prefix" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$prefix/include" || return 1
  # FreeType with the zlib above (else it compiles its own copy, whose
  # symbols clash with it), and without the other optional libraries.
  kd_web_dep "$variant" freetype "$sources/freetype" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" || return 1
  # Debian ships GoogleTest as source in /usr/src/googletest.
  kd_web_dep "$variant" googletest /usr/src/googletest -DINSTALL_GTEST=ON -DBUILD_GMOCK=OFF \
    -Dgtest_disable_pthreads="$([ "$variant" = mt ] && echo OFF || echo ON)" || return 1
}

kd_web_build() {
  local variant=$1
  shift
  case "$variant" in st | mt) ;; *)
    echo "kd_web_build: variant is st or mt, not '$variant'" >&2
    return 1
    ;;
  esac
  [ -n "${kd_web_jobs:-}" ] || kd_web_env || return 1
  kd_web_deps "$variant" || return 1
  local dir
  dir=$(kd_web_dir "$variant")
  emcmake cmake -S "$kd_web_root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$kd_web_node" -DKD_WERROR=ON \
    -DKD_WEB_DEPS="$kd_web_root/build-web/deps/$variant" \
    -DKD_WEB_THREADS="$([ "$variant" = mt ] && echo ON || echo OFF)" >"$dir.log" 2>&1 || {
    cat "$dir.log" >&2
    return 1
  }
  cmake --build "$dir" -j "$kd_web_jobs" "$@"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  variants=(st mt)
  case "${1:-}" in
  st | mt) variants=("$1") && shift ;;
  both) shift ;;
  *) ;;
  esac
  kd_web_env
  for v in "${variants[@]}"; do kd_web_build "$v" "$@"; done
fi
