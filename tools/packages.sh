# Debian packages the build and the tests need; sourced by run.sh and test.sh.
# run.sh installs only KD_RUN_PACKAGES: what building and running the two
# programs takes, with SDL's own library and the headers of the same version
# beside it (kd_sdl2_headers below). test.sh installs all of KD_PACKAGES.
KD_RUN_PACKAGES=(cmake ninja-build g++ pkg-config libpng-dev libfreetype-dev libhwy-dev libsdl2-2.0-0
  libx11-dev)
# The X bitmap fonts let a test rebuild fonts/HELV.FON from its sources;
# fonts-wine gives a test a real .FON file that nobody here wrote. Xvfb,
# xdotool and ImageMagick run the window tests, evilwm (a small window
# manager) and xprop (x11-utils) the full-screen test with one, xmessage (x11-utils
# too) the button test's second window; clang builds the fuzzers;
# debootstrap, lintian, the desktop-file and AppStream validators, dpkg-dev and man
# test the Debian package; pngcheck checks that a picture holding its session
# is still a valid PNG.
KD_TEST_PACKAGES=(libsdl2-dev clang-format libgtest-dev libgmock-dev xfonts-75dpi xfonts-100dpi fonts-wine xvfb xdotool
  imagemagick evilwm x11-utils clang libclang-rt-14-dev debootstrap lintian desktop-file-utils appstream dpkg-dev fakeroot file man-db pngcheck)
KD_PACKAGES=("${KD_RUN_PACKAGES[@]}" "${KD_TEST_PACKAGES[@]}")

# Installs the packages given (default: all of KD_PACKAGES) that are absent,
# and only those.
kd_install_packages() {
  local missing=() p
  [ $# -gt 0 ] || set -- "${KD_PACKAGES[@]}"
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Need root or sudo to install ${missing[*]}" >&2; return 1; }
    sudo=(sudo)
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
}

# libsdl2-dev depends on the development files of every library SDL can use
# (X11, Wayland, sound, GL, input methods, GLib and Python with it): about a
# hundred packages that building against SDL's headers does not need. Where
# it is absent, this takes its files of the installed SDL's version from the
# archive without installing it, into DIR, and sets the array KD_SDL2_CMAKE
# to the CMake arguments that find them. Where it is present, or the archive
# cannot be reached, it installs it and KD_SDL2_CMAKE stays empty.
kd_sdl2_headers() {
  local dir=$1 version multiarch
  KD_SDL2_CMAKE=()
  if dpkg-query -W -f='${Status}' libsdl2-dev 2>/dev/null | grep -q 'install ok installed'; then
    return 0
  fi
  version=$(dpkg-query -W -f='${Version}' libsdl2-2.0-0)
  multiarch=$(g++ -print-multiarch)
  local root="$dir/root" lib="$dir/root/usr/lib/$multiarch"
  if [ ! -e "$dir/version" ] || [ "$(cat "$dir/version")" != "$version" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    if ! (cd "$dir" && apt-get download -q -o APT::Sandbox::User=root "libsdl2-dev=$version" >/dev/null &&
      dpkg-deb -x libsdl2-dev_*.deb root); then
      rm -rf "$dir"
      kd_install_packages libsdl2-dev
      return
    fi
    # The link-time names point at the installed library.
    ln -sf "/usr/lib/$multiarch/libSDL2-2.0.so.0" "$lib/libSDL2.so"
    ln -sf "/usr/lib/$multiarch/libSDL2-2.0.so.0" "$lib/libSDL2-2.0.so"
    echo "$version" >"$dir/version"
  fi
  # SDL's configuration header sits in the multiarch include folder.
  KD_SDL2_CMAKE=("-DSDL2_DIR=$lib/cmake/SDL2" "-DCMAKE_CXX_FLAGS=-isystem $root/usr/include/$multiarch")
}
