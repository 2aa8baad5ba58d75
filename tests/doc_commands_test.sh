#!/usr/bin/env bash
# Every command a document shows in an indented block (README.md,
# HACKING.md and every docs/*.md) runs as written, or is named below with the
# reason a test cannot run it; a block line nobody names here fails, so a new
# command or a new document gets checked too. A block whose paragraph starts
# with "Example" is a script, which doc_example_test.sh plays.
#   doc_commands_test.sh SOURCE_DIR KOLVARO_REPLAY
set -u
src=$(realpath "$1") replay=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
skip() { echo "skipped: $cmd  ($*)"; }

# A copy of the repository's top level made of links, without its build
# folders, so "build/" in a command is a fresh one of our own.
tree() {
  local dir=$1 f
  mkdir -p "$dir"
  for f in "$src"/*; do
    case ${f##*/} in build*) continue ;; esac
    # Made once: a second ln would put its link inside the linked folder.
    [ -L "$dir/${f##*/}" ] || ln -s "$f" "$dir/${f##*/}"
  done
}

# The quick loop's configuring from a state of build/: none, or the one
# ./run.sh (and the package test) leave, with the tests off. Afterwards
# ctest must find the tests.
quick_loop() {
  local state=$1 dir="$work/loop-$1"
  tree "$dir"
  if [ "$state" = run.sh ]; then
    (cd "$dir" && cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKD_TESTS=OFF) \
      >"$work/cmake.log" 2>&1 || { fail "configuring as run.sh does: $(tail -n 5 "$work/cmake.log")"; return; }
  fi
  (cd "$dir" && eval "${cmd%% && cmake --build build}") >"$work/cmake.log" 2>&1 ||
    { fail "'$cmd' after $state: $(tail -n 5 "$work/cmake.log")"; return; }
  ctest --test-dir "$dir/build" -N | grep -q "Test *#.*: layers$" ||
    fail "after $state, '$cmd' leaves ctest without the tests"
}

# The documents: the two at the top and every one in docs/.
docs=("$src/README.md" "$src/HACKING.md" "$src"/docs/*.md)
[ -f "$src/docs/ARCHITECTURE.md" ] || fail "no documents found in $src/docs"

# The lines of the indented blocks, a line continued by "\" joined to the
# next, without a trailing "# comment"; not the blocks of an "Example".
commands=$(awk '
  FNR == 1 { para = ""; blank = 1; example = 0 }
  /^    / { if (blank) example = (para ~ /^Example/); blank = 0
            if (example) next
            line = substr($0, 5); sub(/^ +/, "", line)
            if (cont != "") { line = cont " " line; cont = "" }
            if (line ~ /\\$/) { sub(/ *\\$/, "", line); cont = line; next }
            sub(/  +# .*$/, "", line); sub(/ +$/, "", line); print line; next }
  /^ *$/ { blank = 1; next }
  { if (blank) para = $0; blank = 0 }
' "${docs[@]}")
[ -n "$commands" ] || fail "no commands found in ${docs[*]}"

version=$(sed -n 's/^project(kolvaro_draw VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
while IFS= read -r cmd; do
  case $cmd in
    "sudo apt install ./build/kolvaro-draw_"*)
      # The name is the one cpack gives the package test.sh leaves in build/.
      deb="kolvaro-draw_$version-1_$(dpkg --print-architecture 2>/dev/null || echo amd64).deb"
      [ "$cmd" = "sudo apt install ./build/$deb" ] || fail "'$cmd': the package is build/$deb"
      skip "installs on this machine; tools/package_test.sh installs the package into clean roots"
      ;;
    "sudo apt install ./kolvaro-draw_"*"_arm64.deb")
      # On a Pi, the package tools/cross_test.sh aarch64 leaves in build-aarch64/.
      [ "$cmd" = "sudo apt install ./kolvaro-draw_$version-1_arm64.deb" ] ||
        fail "'$cmd': the package is kolvaro-draw_$version-1_arm64.deb"
      skip "installs on a 64-bit ARM machine; tools/cross_test.sh aarch64 runs the package's programs under QEMU"
      ;;
    ./test.sh) skip "runs every test, this one with them" ;;
    ./run.sh) skip "opens the window and waits for a person; bench/first_window.sh runs it in a fresh root" ;;
    "./run.sh --web"*) skip "builds the web edition and serves it until stopped; tests/web/web_test.sh serves the site" ;;
    "Cross-Origin-"*) ;;  # HTTP headers, not a command
    "build/src/kolvaro-replay "*)
      dir="$work/replay"
      tree "$dir"
      mkdir -p "$dir/build/src"
      [ -L "$dir/build/src/kolvaro-replay" ] || ln -s "$replay" "$dir/build/src/kolvaro-replay"
      (cd "$dir" && eval "$cmd") >"$work/replay.log" 2>&1 || fail "'$cmd': status $?, $(cat "$work/replay.log")"
      out=$(sed -n 's/.* -o \([^ ]*\).*/\1/p' <<<"$cmd")
      [ -z "$out" ] || [ -s "$dir/$out" ] || fail "'$cmd' wrote no $out"
      echo "run: $cmd"
      ;;
    "build/src/kolvaro-draw --play "*) skip "plays in a window; tests/e2e/play_test.sh plays it under Xvfb" ;;
    "cmake -S . -B build "*" && cmake --build build")
      quick_loop none
      quick_loop run.sh
      echo "run (configuring only, from no build/ and from run.sh's; the build is this ctest's own): $cmd"
      ;;
    "ctest --test-dir build "*) skip "the tests this ctest runs; the configuring above must leave them findable" ;;
    tools/coverage.sh) skip "builds build-coverage and runs every test again there; minutes" ;;
    "tools/cross_test.sh aarch64") skip "cross-builds and emulates for many minutes; CI runs it after ./test.sh" ;;
    "tools/cross_test.sh windows") skip "cross-builds for Windows and runs it under Wine for minutes; CI runs it after ./test.sh" ;;
    "QEMU_CPU="*" build-aarch64/"*) skip "needs the cross build tools/cross_test.sh makes" ;;
    "kd_test("*)
      grep -qxF "$cmd" "$src/tests/CMakeLists.txt" || fail "no such declaration in tests/CMakeLists.txt: $cmd"
      ;;
    "KD_UPDATE_GOLDEN=1 ctest --test-dir build -R NAME") skip "NAME stands for a case; it rewrites reference screens" ;;
    tools/release.sh) skip "builds every package, the cross builds among them, for many minutes; CI runs the cross tests" ;;
    "coverage: "*) ;;  # the last line tools/coverage.sh prints, not a command
    "rm -rf /tmp/fzc && "* | "taskset -c "*" build-fuzz/"* | "CC=clang CXX=clang++ cmake -S . -B build-fuzz "* | \
      "cmake --build build-fuzz "* | "nice -n 10 build-fuzz/"* | "build-fuzz/tests/fuzz/"*)
      skip "a fuzz campaign's steps, an hour each; ./test.sh builds the fuzzers and fuzzes for a bounded time"
      ;;
    *) fail "a command no test checks: '$cmd' (run it or say why not in $0)" ;;
  esac
done <<<"$commands"
[ $failures -eq 0 ] || exit 1
echo "documented commands: all run or accounted for"
