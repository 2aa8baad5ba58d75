#!/usr/bin/env bash
# The 64-bit Windows build, made here with Debian's MinGW-w64 and proven
# under Debian's Wine; run as `tools/cross_test.sh windows`.
#
# Installs what it needs, builds the libraries from Debian's sources
# (tools/windows_deps.sh, cached in build-windows/deps), builds both programs
# and the tests statically, checks the programs need only the system's DLLs,
# makes the zip and the installer, and runs from the unpacked zip in a
# folder named "Kolvaro Dräw": the GoogleTest programs, the replay of the
# example to the committed screen (into a Cyrillic folder), the command-line
# tests, -o onto Windows' own kinds of names, and the window tests under
# Xvfb; then installs for all users and for the user alone, starts the
# program and its help from the Start menu and uninstalls
# (tools/windows_installer_test.sh), and times the diagram under Wine beside
# the native build. Folders (all git-ignored):
#   build-windows/deps       the libraries, by source versions
#   build-windows/wine       the Wine prefix, made once; copies per X server
#   build-windows/build      the cross build, its packages
#   build-windows/host       png_compare and diagram_bench for this machine
#   build-windows/logs       every test's output
# KD_CROSS_JOBS sets how many run at once (default: KD_JOBS, else nproc).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
source tools/windows_deps.sh
source tools/parallel_jobs.sh
source tools/png_session.sh

start=$(date +%s)
source=$PWD
# Wine reads Unix file names in the locale's character set.
export LC_ALL=C.UTF-8
jobs=${KD_CROSS_JOBS:-${KD_JOBS:-$(nproc 2>/dev/null || echo 2)}}
root=$PWD/build-windows
build=$root/build
host=$root/host
logs=$root/logs
export KD_WINEPREFIX=$root/wine
export KD_WINE_COPIES=$root/wine-displays
wine_run=$PWD/tools/wine_run.sh

# dpkg-dev unpacks the sources; googletest is Debian's GoogleTest source;
# ImageMagick and xdotool drive and picture the window tests, evilwm and
# xprop (x11-utils) the full-screen one under a window manager; Python
# makes the help page and the installer's pictures.
kd_install_packages cmake ninja-build pkg-config g++ dpkg-dev googletest libgtest-dev libpng-dev libhwy-dev \
  python3 libfreetype-dev g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 wine nsis xvfb xdotool imagemagick \
  evilwm x11-utils

# Every Wine server of ours ends with the script, and one a killed run
# left is ended first: a server finds its prefix by the folder's inode, so
# a new copy on an old copy's inode would meet the old server (and its X
# screen).
stop_wine() {
  local p
  for p in "$KD_WINEPREFIX" "$KD_WINE_COPIES"/*; do
    # wineserver -k fails where the server has already gone: not a fault.
    # (Without TMPDIR, as tools/wine_run.sh runs it.)
    if [ -d "$p" ]; then env -u TMPDIR WINEPREFIX="$p" wineserver -k 2>/dev/null || true; fi
  done
  return 0
}
stop_wine
trap stop_wine EXIT
# Our own prefix, made once (about 10 s) without the Mono and Gecko
# installers, and with a home of its own, so that Wine links no folder of
# this machine's user into it.
wine_version=$(wine --version)
if [ "$(cat "$KD_WINEPREFIX/.kd-made" 2>/dev/null)" != "$wine_version" ]; then
  rm -rf "$KD_WINEPREFIX" "$KD_WINE_COPIES" "$root/wine-home"
  mkdir -p "$root/wine-home"
  env -u DISPLAY HOME="$root/wine-home" WINEPREFIX="$KD_WINEPREFIX" WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1
  # No menu entries or file types of the machine's user for what a program
  # (the installer) registers.
  env -u DISPLAY HOME="$root/wine-home" WINEPREFIX="$KD_WINEPREFIX" WINEDEBUG=-all wine reg add \
    'HKCU\Software\Wine\DllOverrides' /v winemenubuilder.exe /t REG_SZ /d '' /f >/dev/null 2>&1
  WINEPREFIX="$KD_WINEPREFIX" wineserver -w
  # Wine links Desktop, Documents, Pictures... to that home: folders of
  # the prefix's own instead, so each copy has its own.
  find "$KD_WINEPREFIX/drive_c/users" -mindepth 2 -maxdepth 2 -type l -exec sh -c 'rm "$1" && mkdir "$1"' _ {} \;
  rm -rf "$root/wine-home"
  echo "$wine_version" >"$KD_WINEPREFIX/.kd-made"
fi
rm -rf "$KD_WINE_COPIES"
# The tools that stay on this machine: the window tests' comparison and
# the native diagram benchmark.
cmake -S . -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKD_WINDOW=OFF -DKD_TESTS=ON >"$host.log" 2>&1 ||
  { cat "$host.log"; exit 1; }
cmake --build "$host" -j "$jobs" --target png_compare diagram_bench >>"$host.log" 2>&1 ||
  { cat "$host.log"; exit 1; }
set_up=$(date +%s)

kd_windows_deps "$root"
deps_built=$(date +%s)

cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKD_WERROR=ON -DKD_WINDOWS_DEPS="$KD_WINDOWS_DEPS" \
  -DKD_WINEPREFIX="$KD_WINEPREFIX" -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST >"$build.log" 2>&1 ||
  { cat "$build.log"; exit 1; }
cmake --build "$build" -j "$jobs"
(cd "$build" && cpack -G "ZIP;NSIS" >"$build/cpack.log" 2>&1) || { cat "$build/cpack.log"; exit 1; }
built=$(date +%s)

failed=0
passes=0
failures=0
skipped=0
fail() {
  echo "FAIL: $*"
  failed=1
  failures=$((failures + 1))
}
pass() {
  passes=$((passes + 1))
}

# Statically linked: every DLL the programs name is one of Windows' own
# (there, it is in the prefix's system32).
system32=$KD_WINEPREFIX/drive_c/windows/system32
for exe in "$build"/src/kolvaro-draw.exe "$build"/src/kolvaro-replay.exe; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | sort -u)
  for dll in $dlls; do
    if [ -z "$(find "$system32" -maxdepth 1 -iname "$dll" -print -quit)" ]; then
      fail "$(basename "$exe") needs $dll, which Windows does not have"
    fi
  done
  echo "$(basename "$exe") needs only: $(echo "$dlls" | paste -sd ' ' -)"
done
# Each program carries its version and manifest (resource types 16 and
# 24), the window program its icon (3) and the windows subsystem.
# (Each listing is read whole: a reader that stops early would end objdump
# with SIGPIPE, which pipefail counts as a failure.)
check_program() {
  local exe=$1 subsystem=$2 listing types t
  shift 2
  listing=$(x86_64-w64-mingw32-objdump -p "$exe")
  # The resource directory's first level: one entry per type, in hex.
  types=$(sed -n 's/^[0-9a-f]\{3\}   Entry: ID: 0x0*\([0-9a-f]*\),.*/\1/p' <<<"$listing")
  for t in "$@"; do
    grep -qx "$(printf '%x' "$t")" <<<"$types" || fail "$(basename "$exe") has no resource of type $t"
  done
  [[ $listing =~ Subsystem[^$'\n']*"$subsystem" ]] || fail "$(basename "$exe") is not a $subsystem program"
}
check_program "$build/src/kolvaro-replay.exe" "Windows CUI" 16 24
check_program "$build/src/kolvaro-draw.exe" "Windows GUI" 3 16 24

# The zip, unpacked into a folder whose name has a space and a letter
# beyond ASCII; the test programs beside it with their fonts. Outputs go
# into a Cyrillic folder.
version=$(sed -n 's/^project(kolvaro_draw VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
zip=$build/kolvaro-draw-$version-win64.zip
setup=$build/kolvaro-draw-$version-win64-setup.exe
unpacked="$root/Kolvaro Dräw"
app="$unpacked/kolvaro-draw-$version-win64"
out="$unpacked/Колваро Дро"
rm -rf "$unpacked" "$logs"
mkdir -p "$unpacked" "$out" "$logs"
(cd "$unpacked" && cmake -E tar xf "$zip")
mkdir "$app/tests"
cp "$build"/tests/*.exe "$app/tests/"
cp -r "$build/tests/fonts" "$app/tests/"

export KD_EMULATOR=$wine_run
# Many Wine starts side by side in one prefix: its server stays up through
# them all (stop_wine ends it).
export KD_WINE_SERVER_STAYS=1
# The tests' own folders (recordings, screenshots, scripts) in it too.
export TMPDIR=$out KD_E2E_KEEP=$logs/kept
# The GoogleTest programs, each whole (a Wine start per test would cost
# more than the test), without a display.
mapfile -t suites < <(cd "$app/tests" && ls ./*_test.exe | sed 's|^\./||; s|\.exe$||')
for suite in "${suites[@]}"; do
  launch "$suite" env -u DISPLAY -C "$app/tests" "$wine_run" "$app/tests/$suite.exe"
done
launch replay env -u DISPLAY -C "$out" "$wine_run" "$app/kolvaro-replay.exe" \
  "$PWD/examples/typical_run.script" -o "$out/screen.png"
# (The command-line table splits its arguments at spaces: its folder has none.)
mkdir -p "$root/Колваро"
launch cli env TMPDIR="$root/Колваро" tests/cli_test.sh "$app/kolvaro-draw.exe" "$app/kolvaro-replay.exe"
launch replay_tool tests/replay_test.sh "$app/kolvaro-replay.exe" "$PWD/examples/typical_run.script" \
  "$PWD/tests/golden/typical_run/screen.png"
launch doc_example tests/doc_example_test.sh "$app/kolvaro-replay.exe" docs/SCRIPTS.md \
  examples/first_steps.script
launch no_display tests/e2e/no_display_test.sh "$app/kolvaro-draw.exe"
# -o onto names as Windows has them: a device's name is refused before
# anything opens it (NUL alone is named: COM1 or AUX would reach this
# machine's ports); a link (the Unix side's: Wine makes none of its own)
# keeps pointing at the file it names, which takes the picture; a read-only
# file is refused and kept.
names_test() {
  local dir=$out/names s log
  rm -rf "$dir"
  mkdir -p "$dir"
  : >"$dir/empty.script"
  printf old >"$dir/picture.png"
  ln -s picture.png "$dir/link.png"
  printf old >"$dir/locked.png"
  chmod 444 "$dir/locked.png"
  (cd "$dir" && exec env -u DISPLAY "$wine_run" "$app/kolvaro-replay.exe" empty.script -o nul.png) \
    2>"$dir/nul.log" && return 1
  grep -q "^kolvaro-replay: nul.png: cannot write: NUL is a device on Windows, not a file" "$dir/nul.log" ||
    { echo "-o nul.png: $(cat "$dir/nul.log")"; return 1; }
  # (2: the empty script leaves the program waiting; the screen is written.)
  s=0
  (cd "$dir" && exec env -u DISPLAY "$wine_run" "$app/kolvaro-replay.exe" empty.script -o link.png) \
    2>"$dir/link.log" || s=$?
  [ $s = 2 ] && [ -L "$dir/link.png" ] && [ "$(head -c 4 "$dir/picture.png" | tail -c 3)" = PNG ] ||
    { echo "-o link.png: status $s, $(ls -l "$dir"), $(cat "$dir/link.log")"; return 1; }
  (cd "$dir" && exec env -u DISPLAY "$wine_run" "$app/kolvaro-replay.exe" empty.script -o locked.png) \
    2>"$dir/locked.log" && return 1
  log=$(cat "$dir/locked.log")
  [[ $log == "kolvaro-replay: locked.png: cannot write: Permission denied"* ]] &&
    [ "$(cat "$dir/locked.png")" = old ] || { echo "-o locked.png (mode 444): $log"; return 1; }
  echo "-o refused nul.png and a read-only file, kept them, and wrote through a link"
}
launch names names_test
wait
tested=$(date +%s)

# The window tests under Xvfb, as on Linux, each X server with a prefix of
# its own.
compare=$host/tests/png_compare
for c in typical zoom fullscreen fullscreen_wm; do
  launch "window_$c" tests/e2e/window_test.sh "$app/kolvaro-draw.exe" "$app/kolvaro-replay.exe" "$compare" "$c"
done
for c in session killed closed; do
  launch "window_record_$c" env KD_E2E_CLOSE_KEY=alt+F4 tests/e2e/record_test.sh "$app/kolvaro-draw.exe" \
    "$app/kolvaro-replay.exe" "$compare" "$c"
done
for c in keys closed killed ende; do
  launch "window_history_$c" env KD_E2E_CLOSE_KEY=alt+F4 tests/e2e/history_test.sh "$app/kolvaro-draw.exe" \
    "$app/kolvaro-replay.exe" "$compare" "$c"
done
launch window_sizes tests/e2e/window_size_test.sh "$app/kolvaro-draw.exe"
wait
windows_tested=$(date +%s)

for suite in "${suites[@]}"; do
  log=$logs/$suite.log
  p=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\..*/\1/p' "$log" | head -n 1)
  s=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\{0,1\}, listed below:.*/\1/p' "$log" | head -n 1)
  passes=$((passes + ${p:-0}))
  skipped=$((skipped + ${s:-0}))
  if [ "$(cat "$logs/$suite.status")" != 0 ]; then
    fail "$suite under Wine:"
    { grep -E -A12 'Failure|FAILED' "$log" || tail -n 20 "$log"; } | head -n 60 | sed 's/^/    /'
  fi
  # Each skip with the reason it gave.
  grep -B1 '^\[  SKIPPED \] [A-Za-z]' "$log" | grep -v '^\[  SKIPPED \]\|^--' | sort -u |
    sed "s/^/  skipped in $suite: /" || true
done
for t in cli replay_tool doc_example no_display names window_typical window_zoom window_fullscreen \
  window_fullscreen_wm window_record_session window_record_killed window_record_closed window_history_keys \
  window_history_closed window_history_killed window_history_ende window_sizes; do
  if [ "$(cat "$logs/$t.status")" = 0 ]; then
    pass
    echo "$t under Wine: $(tail -n 1 "$logs/$t.log")"
  else
    fail "$t under Wine:"
    tail -n 20 "$logs/$t.log" | sed 's/^/    /'
  fi
done
golden=tests/golden/typical_run/screen.png
if [ "$(cat "$logs/replay.status")" = 0 ] && kd_same_but_session "$out/screen.png" "$golden"; then
  pass
  echo "kolvaro-replay.exe examples/typical_run.script -o \"$out/screen.png\": $golden byte for byte (its session chunk aside)"
else
  fail "kolvaro-replay.exe did not write $golden: $(cat "$logs/replay.log")"
fi

# The zip carries the English help, and a README in Windows' line ends.
if grep -q '<h2>First steps</h2>' "$app/HELP.html" 2>/dev/null && [ -s "$app/README.txt" ] &&
  ! grep -qv $'\r$' "$app/README.txt"; then
  pass
  echo "zip: HELP.html with the first steps and the help; README.txt with CR LF"
else
  fail "the zip lacks HELP.html, or its README.txt has a line without CR LF"
fi

# The installer, for real: for all users and for the user alone, the Start
# menu's entries started, uninstalled leaving nothing
# (tools/windows_installer_test.sh).
if tools/windows_installer_test.sh "$setup" "$build/_CPack_Packages/win64/NSIS/project.nsi" \
  "$source/examples/typical_run.script" "$source/$golden" "$out/installer" >"$logs/installer.log" 2>&1; then
  pass
  sed 's/^/installer: /' "$logs/installer.log"
else
  fail "installer:"
  sed 's/^/    /' "$logs/installer.log"
fi
installed=$(date +%s)

# The diagram's benchmark under Wine beside the native one, the same
# diagrams on the same cores: the checksums must be equal.
KD_EMULATOR="" env -u DISPLAY "$wine_run" "$build/bench/diagram_bench.exe" --no-reference >"$logs/bench-wine.log" 2>&1 &&
  "$host/bench/diagram_bench" --no-reference >"$logs/bench-native.log" 2>&1 || true
# (A Windows program's standard output ends its lines with CR LF.)
checksums() { tr -d '\r' <"$1" | awk '/^[0-9]/ { print $1, $2, $NF }'; }
if [ -n "$(checksums "$logs/bench-native.log")" ] &&
  [ "$(checksums "$logs/bench-wine.log")" = "$(checksums "$logs/bench-native.log")" ]; then
  pass
else
  fail "the benchmark's checksums differ under Wine (or it did not run): see $logs/bench-*.log"
fi
echo
echo "diagram_bench --no-reference, native Linux:"
sed 's/^/  /' "$logs/bench-native.log"
echo "the same under Wine:"
sed 's/^/  /' "$logs/bench-wine.log"
benched=$(date +%s)

echo
echo "Sizes: $(basename "$zip") $(stat -c %s "$zip") bytes, $(basename "$setup") $(stat -c %s "$setup") bytes"
echo "Windows cross test with $jobs at once: setup $((set_up - start)) s, libraries $((deps_built - set_up)) s," \
  "build and packages $((built - deps_built)) s, tests $((tested - built)) s," \
  "window tests $((windows_tested - tested)) s, installer $((installed - windows_tested)) s," \
  "benchmark $((benched - installed)) s"
echo "windows: $passes passed, $failures failed, $skipped skipped"
[ $failed = 0 ]
