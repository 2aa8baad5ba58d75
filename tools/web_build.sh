#!/usr/bin/env bash
# Builds the WebAssembly edition with Debian's Emscripten, 3.1.69 or later.
#
#   tools/web_build.sh [st|mt|both] [cmake --build arguments...]
#   tools/web_build.sh run COMMAND [ARG...]   runs COMMAND with the toolchain
#                                             (ctest of build-web/, say)
#
# st: one thread, for any page; mt: pthreads, for cross-origin isolated
# pages (COOP/COEP headers). Default: both. Each build makes two page
# modules, kolvaro-web[-mt].js with the plain SIMD128 kernel and
# kolvaro-web[-mt]-relaxed.js with the fused one (relaxed SIMD). Folders,
# all git-ignored:
#   build-web/deps/src/PKG        Debian's sources (apt-get source), unpacked once
#   build-web/deps/VARIANT/       FreeType, libpng, zlib, GoogleTest built for wasm
#   build-web/st, build-web/mt    the program's build (emcmake cmake), with ctest
# KD_WEB_JOBS sets the parallel jobs (default: one per core).
# Repeat runs reuse the built libraries and rebuild only what changed.
#
# The toolchain: the system's Emscripten where it is new enough (Debian 13
# on), else Debian 13's in a root of its own, made once by debootstrap
# (tools/clean_root.sh; about a minute, 2.6 GB, nearly all of it
# Emscripten's prebuilt libraries) and kept in $KD_ROOT_CACHE (default
# /var/cache/kolvaro-draw/trixie-web-root), made anew only when its package
# list below changes. Commands run there in a mount namespace of their own
# (unshare -m): the worktree appears at its own path, with /proc and a
# fresh /tmp, and none of it is seen outside or outlives the command.
#
# Sourced (`source tools/web_build.sh`), it only defines the functions:
#   kd_web_env                 installs what is missing, sets NODE_PATH
#   kd_web_build VARIANT [ARGS...]   deps + configure + build into build-web/VARIANT
#   kd_web_run COMMAND [ARG...]      runs COMMAND with the toolchain
#   kd_web_dir VARIANT         prints the build folder
# Tests: tools/web_build.sh run ctest --test-dir build-web/st (node runs
# each test program; the relaxed ones with --experimental-wasm-relaxed-simd).

kd_web_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)"
# shellcheck source=tools/packages.sh
source "$kd_web_root/tools/packages.sh"
# shellcheck source=tools/web_sources.sh
source "$kd_web_root/tools/web_sources.sh"
# shellcheck source=tools/clean_root.sh
source "$kd_web_root/tools/clean_root.sh"

# dpkg-dev unpacks the source packages with their Debian patches.
KD_WEB_PACKAGES=(emscripten node-acorn dpkg-dev cmake ninja-build googletest)
# The oldest Emscripten that does: its binaryen knows relaxed SIMD's final
# opcodes, and its pthreads need no separate worker script.
KD_WEB_EMSCRIPTEN=3.1.69
# The root's packages, where the system's Emscripten is older (Node 20 runs
# the relaxed kernel's tests).
KD_WEB_ROOT_SUITE=trixie
KD_WEB_ROOT_PACKAGES=(emscripten binaryen cmake ninja-build node-acorn dpkg-dev googletest nodejs)
kd_web_chroot=""

# Whether Debian version $1 is at least $KD_WEB_EMSCRIPTEN.
kd_web_new_enough() {
  [ -n "$1" ] && dpkg --compare-versions "$1" ge "$KD_WEB_EMSCRIPTEN"
}

# Emscripten's JavaScript optimiser needs Debian's acorn, which Node finds
# only through NODE_PATH.
kd_web_node_path() {
  local acorn
  # (awk reads the whole list: a reader that stops early would kill dpkg
  # with SIGPIPE, which pipefail turns into a failure.)
  acorn=$(dpkg -L node-acorn | awk '/\/acorn\/package\.json$/ && !seen { print; seen = 1 }')
  local dir="${acorn%/acorn/package.json}"
  case ":${NODE_PATH:-}:" in
  *":$dir:"*) ;;
  *) export NODE_PATH="$dir${NODE_PATH:+:$NODE_PATH}" ;;
  esac
}

kd_web_env() {
  kd_web_jobs=${KD_WEB_JOBS:-${KD_JOBS:-$(nproc 2>/dev/null || echo 2)}}
  if [ "${KD_WEB_IN_ROOT:-}" = 1 ]; then
    kd_web_node_path
    kd_web_node=$(command -v node)
    return 0
  fi
  local installed candidate
  installed=$(dpkg-query -W -f='${Version}' emscripten 2>/dev/null || true)
  if ! kd_web_new_enough "$installed"; then
    candidate=$(apt-cache policy emscripten 2>/dev/null | sed -n 's/^ *Candidate: //p')
  fi
  if kd_web_new_enough "$installed" || kd_web_new_enough "${candidate:-}"; then
    kd_install_packages "${KD_WEB_PACKAGES[@]}" || return 1
    kd_web_node_path
    kd_web_node=$(command -v node)
    return 0
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "This system's Emscripten is older than $KD_WEB_EMSCRIPTEN; making and using a Debian" \
      "13 root with a newer one needs root (debootstrap, unshare, chroot): run this as root" >&2
    return 1
  fi
  # The sources are fetched here, with the system's deb-src entries.
  kd_install_packages debootstrap dpkg-dev util-linux || return 1
  [ -n "$kd_web_chroot" ] ||
    kd_package_root kd_web_chroot "$KD_WEB_ROOT_SUITE" "$KD_WEB_ROOT_SUITE-web" \
      "${KD_WEB_ROOT_PACKAGES[@]}" || return 1
  kd_web_node=/usr/bin/node
}

# Runs a command in the root, in the worktree: a private mount namespace
# holds the root's /proc (Node counts the cores there), a /tmp of its own
# and the worktree, bound at its own path so the builds' paths hold on
# both sides. Only KD_* and CI pass from the caller's environment.
kd_web_in_root() {
  local root=$kd_web_chroot pass=() name
  for name in $(compgen -e); do
    case $name in KD_* | CI) pass+=("$name=${!name}") ;; esac
  done
  # shellcheck disable=SC2016
  kd_root_lock "$KD_WEB_ROOT_SUITE-web" unshare -m --propagation private -- /bin/sh -c '
    set -e
    root=$1 dir=$2 here=$3
    shift 3
    mount -t proc proc "$root/proc"
    mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
    mkdir -p "$root$dir"
    mount --bind "$dir" "$root$dir"
    exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
      LC_ALL=C.UTF-8 /bin/sh -c "cd \"\$0\" && exec \"\$@\"" "$here" "$@"
  ' sh "$root" "$kd_web_root" "$(pwd -P)" env "${pass[@]}" KD_WEB_IN_ROOT=1 "$@"
}

kd_web_run() {
  [ -n "${kd_web_jobs:-}" ] || kd_web_env || return 1
  if [ -n "$kd_web_chroot" ]; then
    case $(pwd -P)/ in "$kd_web_root"/*) ;; *)
      echo "kd_web_run: runs in the worktree only, not in $PWD" >&2
      return 1
      ;;
    esac
    kd_web_in_root "$@"
  else
    "$@"
  fi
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

# Objects of another Emscripten's LLVM are not to be linked with this one's:
# a change of version starts the builds and libraries afresh (sources stay).
kd_web_toolchain_changed() {
  local stamp="$kd_web_root/build-web/emscripten-version" version
  version=$(emcc --version | head -n 1) || return 1
  [ "$(cat "$stamp" 2>/dev/null)" = "$version" ] && return 0
  if [ -e "$stamp" ] || [ -d "$kd_web_root/build-web/st" ] || [ -d "$kd_web_root/build-web/mt" ]; then
    echo "Emscripten is now $version: building the web edition afresh"
  fi
  rm -rf "$kd_web_root/build-web/st" "$kd_web_root/build-web/mt" \
    "$kd_web_root"/build-web/deps/st "$kd_web_root"/build-web/deps/mt \
    "$kd_web_root"/build-web/deps/build-*
  mkdir -p "$kd_web_root/build-web"
  echo "$version" >"$stamp"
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
  if [ -n "$kd_web_chroot" ]; then
    local sources="$kd_web_root/build-web/deps/src"
    kd_debian_source zlib "$sources/zlib" || return 1
    kd_debian_source libpng1.6 "$sources/libpng" || return 1
    kd_debian_source freetype "$sources/freetype" || return 1
    (cd "$kd_web_root" && kd_web_in_root tools/web_build.sh "$variant" "$@")
    return
  fi
  kd_web_toolchain_changed || return 1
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
  if [ "${1:-}" = run ]; then
    shift
    kd_web_run "$@"
    exit
  fi
  variants=(st mt)
  case "${1:-}" in
  st | mt) variants=("$1") && shift ;;
  both) shift ;;
  *) ;;
  esac
  kd_web_env
  for v in "${variants[@]}"; do kd_web_build "$v" "$@"; done
fi
