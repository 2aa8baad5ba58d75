#!/usr/bin/env bash
# The installation end to end: `cmake --install` into a temporary prefix, the
# validators on what it installed, the Debian package from CPack with
# lintian, and `apt-get install ./kolvaro-draw_*.deb` into clean Debian 12
# (bookworm) and 13 (trixie) roots, where the installed replay tool must find
# its fonts from any folder.
#   tools/package_test.sh [BUILD_DIR]     (default build; configured for /usr)
# The clean root needs root (chroot, mount); without it that part is skipped
# and says so. The roots themselves are made once and cached (tools/clean_root.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
build=${1:-build}
source tools/clean_root.sh
jobs=${KD_JOBS:-$(nproc 2>/dev/null || echo 2)}
t0=$SECONDS
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
phase() { echo "package test: $1 ($((SECONDS - t0)) s)"; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kd-package.XXXXXX")
cleanup() {
  local r
  for r in "$work"/root-*; do kd_root_remove "$r" || return; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

generator=()
[ -e "$build/CMakeCache.txt" ] || generator=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKD_TESTS=OFF)
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null
example="$src/examples/first_steps.script"
"$build/src/kolvaro-replay" "$example" -o "$work/expected.png" || fail "the built replay tool failed"

# 1. Into a temporary prefix; started from another folder it finds its fonts
# through its own location alone.
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
app=example.kolvarodraw.KolvaroDraw
for f in bin/kolvaro-draw bin/kolvaro-replay share/kolvaro-draw/fonts/HELV.FON \
  share/applications/$app.desktop share/metainfo/$app.metainfo.xml \
  share/man/man1/kolvaro-draw.1.gz share/man/man1/kolvaro-replay.1.gz \
  share/doc/kolvaro-draw/HELP.md share/doc/kolvaro-draw/SCRIPTS.md; do
  [ -s "$prefix/$f" ] || fail "cmake --install did not install $f"
done
# Only the Debian package (below) carries Debian's own files.
debian_only=(share/doc/kolvaro-draw/copyright share/doc/kolvaro-draw/changelog.Debian.gz
  share/lintian/overrides/kolvaro-draw)
for f in "${debian_only[@]}"; do
  [ ! -e "$prefix/$f" ] || fail "cmake --install into $prefix installed the Debian package's $f"
done
# --help names the documentation of this prefix.
"$prefix/bin/kolvaro-replay" --help | grep -qF "SCRIPTS.md in $prefix/share/doc/kolvaro-draw)" ||
  fail "the installed kolvaro-replay --help names another folder: $("$prefix/bin/kolvaro-replay" --help | grep -F SCRIPTS.md)"
for size in 16 22 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x$size/apps/kolvaro-draw.png"
  file "$icon" | grep -q "PNG image data, $size x $size," || fail "no $size px icon: $(file "$icon")"
done
desktop-file-validate "$prefix/share/applications/$app.desktop" || fail "desktop entry"
appstreamcli validate --pedantic --no-net "$prefix/share/metainfo/$app.metainfo.xml" >"$work/appstream.txt" ||
  { cat "$work/appstream.txt"; fail "AppStream metainfo"; }
for page in kolvaro-draw kolvaro-replay; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "manual page $page: $warnings"
  # Every option the program's --help lists is in its manual page.
  text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$prefix/share/man/man1/$page.1.gz" 2>/dev/null)
  for option in $("$prefix/bin/$page" --help | grep -oE '^  --?[a-z]+'); do
    grep -qe "$option" <<<"$text" || fail "manual page $page does not describe $option"
  done
done
mkdir "$work/elsewhere"
(cd "$work/elsewhere" && "$prefix/bin/kolvaro-replay" "$example" -o screen.png) ||
  fail "the installed replay tool failed from another folder"
cmp -s "$work/elsewhere/screen.png" "$work/expected.png" || fail "installed replay drew another screen"
phase "prefix install, validators and fonts checked"

# 2. The package, and Debian's own checks of it.
(cd "$build" && cpack -G DEB >"$work/cpack.txt") || { cat "$work/cpack.txt"; fail "cpack"; }
deb=$(ls "$build"/kolvaro-draw_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2 libfreetype libpng libc6; do
  grep -q "$lib" <<<"$depends" || fail "the package does not depend on $lib: $depends"
done
dpkg-deb -c "$deb" >"$work/contents.txt"
for f in "${debian_only[@]}"; do
  grep -q " \./usr/$f\$" "$work/contents.txt" || fail "the package lacks /usr/$f"
done
lintian --fail-on error --suppress-tags-from-file /dev/null "$deb" >"$work/lintian.txt" 2>&1 ||
  { cat "$work/lintian.txt"; fail "lintian reports errors"; }
grep -c . "$work/lintian.txt" | xargs printf 'lintian: no errors, %s other lines\n'
phase "package built, lintian clean"

# 3. Clean roots: apt-get resolves the dependencies, the programs run.
if [ "$(id -u)" -ne 0 ]; then
  echo "package test: the clean-root install needs root; skipped"
  exit 0
fi
# One .deb for both: bookworm's libpng16-16 and trixie's libpng16-16t64.
clean_root_test() {
  local suite=$1 base
  kd_clean_root base "$suite"
  phase "clean $suite root ready"
  root="$work/root-$suite"
  cp -a "$base" "$root"
  kd_root_mount "$root"
  cp "$deb" "$root/tmp/"
  in_root() { kd_in_root "$root" "$@"; }
  in_root env DEBIAN_FRONTEND=noninteractive apt-get -q update >"$work/apt.txt" 2>&1 ||
    { cat "$work/apt.txt"; fail "apt-get update in the clean $suite root"; }
  in_root env DEBIAN_FRONTEND=noninteractive apt-get -q install -y --no-install-recommends \
    "./tmp/$(basename "$deb")" >"$work/apt.txt" 2>&1 || { cat "$work/apt.txt"; fail "apt-get install in $suite"; }
  # trixie's libpng16-16t64 provides the libpng16-16 the package depends on.
  echo "package test: $suite's libpng: $(in_root dpkg-query -W -f='${db:Status-Abbrev} ${Package} ${Version}\n' 'libpng16-16*' |
    awk '$1 == "ii" { print $2, $3 }')"
  mkdir -p "$root/srv/anywhere"
  in_root sh -c 'cd /srv/anywhere && kolvaro-replay /usr/share/doc/kolvaro-draw/examples/first_steps.script -o screen.png' ||
    fail "the packaged replay tool failed in the clean $suite root"
  cmp -s "$root/srv/anywhere/screen.png" "$work/expected.png" || fail "the packaged replay drew another screen"
  # Without /proc (a chroot that has none) the font is found in the installed
  # folder compiled into the programs.
  umount "$root/proc"
  rm -f "$root/srv/anywhere/screen.png"
  in_root sh -c 'cd /srv/anywhere && kolvaro-replay /usr/share/doc/kolvaro-draw/examples/first_steps.script -o screen.png' \
    2>"$work/noproc.txt" || fail "the packaged replay tool without /proc in $suite: $(cat "$work/noproc.txt")"
  cmp -s "$root/srv/anywhere/screen.png" "$work/expected.png" || fail "without /proc the replay drew another screen"
  mount -t proc proc "$root/proc"
  # Without a display the window program loads its libraries and says so.
  status=0
  in_root kolvaro-draw 2>"$work/draw.txt" || status=$?
  [ $status -eq 1 ] || fail "kolvaro-draw without a display: status $status, $(cat "$work/draw.txt")"
  # With one (Xvfb of the host, when installed) it opens its window.
  if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
    kd_start_xvfb $((300 + RANDOM % 200))
    mkdir -p "$root/tmp/.X11-unix"
    mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
    in_root sh -c "cd /srv/anywhere && DISPLAY=$KD_XVFB_DISPLAY exec kolvaro-draw" 2>"$work/draw.txt" &
    opened=
    for _ in $(seq 100); do
      DISPLAY=$KD_XVFB_DISPLAY xdotool search --onlyvisible --name 'Kolvaro-Draw' >/dev/null 2>&1 && { opened=1; break; }
      sleep 0.2
    done
    kd_root_kill "$root"
    wait $! 2>/dev/null || true
    kill "$KD_XVFB_PID" 2>/dev/null || true
    umount "$root/tmp/.X11-unix"
    [ -n "$opened" ] || fail "the packaged kolvaro-draw opened no window: $(cat "$work/draw.txt")"
  fi
  in_root env DEBIAN_FRONTEND=noninteractive apt-get -q purge -y kolvaro-draw >"$work/apt.txt" 2>&1 ||
    { cat "$work/apt.txt"; fail "apt-get purge"; }
  [ ! -e "$root/usr/share/kolvaro-draw" ] && [ ! -e "$root/usr/bin/kolvaro-replay" ] ||
    fail "purge left files behind"
  phase "installed into a clean $suite root, run from another folder, window opened, purged"
  kd_root_remove "$root"
}
for suite in bookworm trixie; do clean_root_test "$suite"; done
echo "package test: all checks passed"
