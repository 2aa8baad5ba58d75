# Debian packages the build and the tests need; sourced by run.sh and test.sh.
# run.sh installs only KD_RUN_PACKAGES: what building and running the two
# programs takes. test.sh installs all of KD_PACKAGES.
KD_RUN_PACKAGES=(cmake ninja-build g++ pkg-config libpng-dev libfreetype-dev libsdl2-dev libhwy-dev)
# The X bitmap fonts let a test rebuild fonts/HELV.FON from its sources;
# fonts-wine gives a test a real .FON file that nobody here wrote. Xvfb,
# xdotool and ImageMagick run the window tests; clang builds the fuzzers;
# debootstrap, lintian, the desktop-file and AppStream validators and dpkg-dev
# test the Debian package.
KD_TEST_PACKAGES=(clang-format libgtest-dev libgmock-dev xfonts-75dpi xfonts-100dpi fonts-wine xvfb xdotool
  imagemagick clang libclang-rt-14-dev debootstrap lintian desktop-file-utils appstream dpkg-dev fakeroot file)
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
