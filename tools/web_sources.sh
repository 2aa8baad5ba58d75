# Debian source packages for the WebAssembly build; sourced by tools/web_build.sh.
# The libraries the web edition links (FreeType, libpng, zlib, GoogleTest) are
# compiled from Debian's own sources with emcmake: Emscripten's ports would
# download theirs from elsewhere.

# Adds deb-src entries beside the deb entries of the Debian sources, so
# `apt-get source` works, unless some are there already.
kd_enable_deb_src() {
  if apt-get source --download-only --print-uris zlib >/dev/null 2>&1; then
    return 0
  fi
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  local list=/etc/apt/sources.list.d/kolvaro-deb-src.sources
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -e 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      "${sudo[@]}" tee "$list" >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    list=/etc/apt/sources.list.d/kolvaro-deb-src.list
    sed -n -e 's/^deb \(.*debian.*\)/deb-src \1/p' /etc/apt/sources.list |
      "${sudo[@]}" tee "$list" >/dev/null
  else
    echo "No Debian sources list to add deb-src entries beside" >&2
    return 1
  fi
  echo "Added $list; updating the package lists"
  "${sudo[@]}" apt-get update -q -o DPkg::Lock::Timeout=600
}

# Unpacks Debian's source of PACKAGE (patches applied) into DIR, once. The
# newest version comes first; if a mirror lacks its files, the next newest
# that downloads is taken.
kd_debian_source() {
  local package=$1 dir=$2
  [ -f "$dir/.unpacked" ] && return 0
  kd_enable_deb_src || return 1
  local download versions v
  download="$(dirname "$dir")/download-$package"
  versions=$(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -u -r -V)
  for v in $versions; do
    rm -rf "$download"
    mkdir -p "$download"
    # As root apt would hand the download to its _apt user, who cannot write here.
    if (cd "$download" && apt-get source --download-only -q -o APT::Sandbox::User="$(id -un)" \
      "$package=$v" >/dev/null 2>&1); then
      rm -rf "$dir"
      # apt has checked the files against the signed package index.
      dpkg-source --no-check -x "$download"/*.dsc "$dir" >/dev/null || return 1
      touch "$dir/.unpacked"
      return 0
    fi
    echo "Debian's source of $package $v did not download; trying an older one"
  done
  echo "No source of $package could be downloaded from Debian's archive" >&2
  return 1
}
