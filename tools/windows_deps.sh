# The libraries of the Windows build, compiled with MinGW-w64 from Debian's
# own source packages (apt-get source, as the web edition's are) and linked
# statically; sourced by tools/windows_test.sh.
#
#   kd_windows_deps BUILD    builds them once into BUILD/deps/KEY and sets
#                            KD_WINDOWS_DEPS to that folder
#
# KEY is made of the source versions, the compiler's version and these build
# rules: a new Debian version or a changed rule builds them anew, anything
# else reuses them. Sources are unpacked into BUILD/deps/src/PACKAGE-VERSION.

kd_windows_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=tools/web_sources.sh
source "$kd_windows_root/tools/web_sources.sh"

# Debian source package, and the folder name it is built under.
kd_windows_sources=(zlib:zlib libpng1.6:libpng freetype:freetype libsdl2:sdl2 highway:highway)

# The newest version of a Debian source package that apt knows.
kd_source_version() {
  apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -u -r -V | head -n 1
}

# Configures, builds and installs one CMake project into $prefix.
kd_windows_cmake_dep() {
  local name=$1 src=$2
  shift 2
  local build="$deps/build-$name"
  echo "Building $name for Windows"
  rm -rf "$build"
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$kd_windows_root/cmake/x86_64-w64-mingw32.cmake" \
    -DKD_WINDOWS_DEPS="$prefix" -DKD_WINEPREFIX="$KD_WINEPREFIX" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$build.log" 2>&1 &&
    cmake --build "$build" -j "$jobs" >>"$build.log" 2>&1 &&
    cmake --install "$build" >>"$build.log" 2>&1 || {
    echo "Building $name failed; see $build.log" >&2
    return 1
  }
  rm -rf "$build"
}

kd_windows_deps() {
  local root
  root=$(mkdir -p "$1" && cd "$1" && pwd)
  local deps="$root/deps" jobs=${KD_CROSS_JOBS:-${KD_JOBS:-$(nproc 2>/dev/null || echo 2)}}
  local key_text="" entry package name version
  declare -A dir_of=()
  mkdir -p "$deps/src"
  for entry in "${kd_windows_sources[@]}"; do
    package=${entry%%:*} name=${entry#*:}
    version=$(kd_source_version "$package")
    [ -n "$version" ] || {
      kd_enable_deb_src && version=$(kd_source_version "$package")
    }
    [ -n "$version" ] || { echo "apt knows no source of $package" >&2; return 1; }
    dir_of[$name]="$deps/src/$name-${version//:/_}"
    # Keyed on what was unpacked: a mirror may have had only an older one.
    kd_debian_source "$package" "${dir_of[$name]}" || return 1
    key_text+="$package $(dpkg-parsechangelog -l "${dir_of[$name]}/debian/changelog" -S Version)"$'\n'
  done
  # GoogleTest is Debian's source in /usr/src/googletest.
  key_text+="googletest $(dpkg-query -W -f='${Version}' googletest)"$'\n'
  key_text+="$(x86_64-w64-mingw32-g++-posix --version | head -n 1)"$'\n'
  key_text+="$(cat "${BASH_SOURCE[0]}" "$kd_windows_root/cmake/x86_64-w64-mingw32.cmake")"
  local key
  key=$(printf '%s' "$key_text" | sha256sum | cut -c1-16)
  local prefix="$deps/$key"
  KD_WINDOWS_DEPS=$prefix
  [ -f "$prefix/.built" ] && return 0

  rm -rf "$prefix"
  mkdir -p "$prefix"

  # zlib's CMake file wants Windows resources that Debian's source leaves
  # out; its own configure script builds the static library, in a copy.
  echo "Building zlib for Windows"
  rm -rf "$deps/build-zlib"
  cp -r "${dir_of[zlib]}" "$deps/build-zlib"
  (cd "$deps/build-zlib" && CHOST=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix CFLAGS=-O2 \
    ./configure --static --prefix="$prefix" && make -j "$jobs" libz.a && make install) \
    >"$deps/build-zlib.log" 2>&1 || {
    echo "Building zlib failed; see $deps/build-zlib.log" >&2
    return 1
  }
  rm -rf "$deps/build-zlib"
  local zlib=(-DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include")
  kd_windows_cmake_dep libpng "${dir_of[libpng]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF "${zlib[@]}" || return 1
  # With the zlib above (else FreeType compiles its own copy, whose symbols
  # clash with it), and without the other optional libraries.
  kd_windows_cmake_dep freetype "${dir_of[freetype]}" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON "${zlib[@]}" || return 1
  kd_windows_cmake_dep sdl2 "${dir_of[sdl2]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF || return 1
  kd_windows_cmake_dep highway "${dir_of[highway]}" -DHWY_ENABLE_TESTS=OFF -DHWY_ENABLE_EXAMPLES=OFF \
    -DHWY_ENABLE_CONTRIB=OFF -DHWY_ENABLE_INSTALL=ON || return 1
  kd_windows_cmake_dep googletest /usr/src/googletest -DINSTALL_GTEST=ON -DBUILD_GMOCK=OFF || return 1
  printf '%s\n' "$key_text" >"$prefix/.built"
}
