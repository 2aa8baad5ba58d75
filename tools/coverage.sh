#!/usr/bin/env bash
# tools/coverage.sh [--reach]: line and branch coverage of src/ with clang's
# source-based coverage. Builds build-coverage/, runs every ctest test there
# (the unit tests, the golden screens, the committed fuzz corpora through
# fuzz_corpus_test, the replay and command-line checks and, where Xvfb and
# xdotool are installed, the window tests with the instrumented kolvaro-draw),
# merges the profiles of all processes and prints a table per folder of
# src/. Its last line is the share of lines covered outside the window and
# web hosts (src/hosts/sdl/, src/hosts/web/, src/bin/kolvaro_web.cpp),
# which only a display or a browser runs.
#
# --reach also replays each fuzz corpus alone (build-coverage/tests/corpus_replay)
# and prints, per harness, the lines it reaches in each folder.
# The merged profile stays in build-coverage/coverage.profdata; see what a
# file misses with
#   llvm-cov-14 show -instr-profile=build-coverage/coverage.profdata \
#     $(cat build-coverage/coverage-objects) -show-line-counts-or-regions src/FILE
# (-show-branches=count shows the branches too).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
# llvm gives llvm-profdata and llvm-cov of Debian's clang; python3 sums the table.
kd_install_packages "${KD_PACKAGES[@]}" llvm python3 binutils

reach=false
[ "${1:-}" = --reach ] && reach=true
jobs=${KD_JOBS:-$(nproc 2>/dev/null || echo 2)}
start=$(date +%s)
build=build-coverage

# The tools of the compiler's own version read its profiles.
major=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)
profdata=llvm-profdata-$major cov=llvm-cov-$major
command -v "$profdata" >/dev/null || profdata=llvm-profdata
command -v "$cov" >/dev/null || cov=llvm-cov

flags="-fprofile-instr-generate -fcoverage-mapping"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKD_WERROR=ON -DKD_TESTS=ON -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" >/dev/null
# The build runs the test programs to list their tests: those profiles are
# not the tests' and are dropped.
rm -rf "$build/profiles" "$build/profiles-build" "$build/coverage-cov.log"
if ! LLVM_PROFILE_FILE="$PWD/$build/profiles-build/%p.profraw" cmake --build "$build" -j "$jobs" \
  >"$build/coverage-build.log" 2>&1; then
  tail -n 40 "$build/coverage-build.log"
  exit 1
fi
built=$(date +%s)

# Each process writes its own profile (%p), the window program too.
mkdir -p "$build/profiles"
status=0
LLVM_PROFILE_FILE="$PWD/$build/profiles/%p.profraw" \
  ctest --test-dir "$build" -j "$jobs" --output-on-failure >"$build/coverage-ctest.log" 2>&1 || status=$?
tail -n 3 "$build/coverage-ctest.log"
if [ "$status" -ne 0 ]; then
  grep -E '^\s*[0-9]+ - ' "$build/coverage-ctest.log" || true
  echo "Some tests failed (above; log in $build/coverage-ctest.log): their coverage still counts"
fi
tested=$(date +%s)

# Every instrumented program that ran, as llvm-cov's objects.
find "$PWD/$build/src" "$PWD/$build/tests" -type f -perm -u+x ! -name '*.so' ! -name '*.sh' |
  while read -r f; do
    if readelf -S "$f" 2>/dev/null | grep -q __llvm_covmap; then echo "-object=$f"; fi
  done | sort >"$build/coverage-objects"
sed -i '1s/^-object=//' "$build/coverage-objects"

merge() {  # merge OUT.profdata FOLDER
  find "$2" -name '*.profraw' >"$2.list"
  "$profdata" merge -sparse -num-threads="$jobs" -f "$2.list" -o "$1"
}
merge "$build/coverage.profdata" "$build/profiles"

hosts='src/hosts/sdl/|src/hosts/web/|src/bin/kolvaro_web\.cpp'

# table PROFDATA [HOSTS]: lines and branches per folder of src/; with HOSTS,
# the final line leaves them out.
table() {
  # shellcheck disable=SC2046
  # Functions of the test framework and the standard library that differ
  # between the programs are warned about ("mismatched data"): not ours.
  "$cov" export -summary-only -instr-profile="$1" $(cat "$build/coverage-objects") "$PWD/src" \
    2>>"$build/coverage-cov.log" |
    python3 -c '
import json, os, re, sys
root, hosts, final = sys.argv[1], re.compile(sys.argv[2]), sys.argv[3] == "final"
data = json.load(sys.stdin)["data"][0]["files"]
folders, outside = {}, [0, 0]
for f in data:
    name = os.path.relpath(f["filename"], root)
    s = f["summary"]
    row = folders.setdefault(os.path.dirname(name), [0, 0, 0, 0])
    row[0] += s["lines"]["covered"]; row[1] += s["lines"]["count"]
    row[2] += s["branches"]["covered"]; row[3] += s["branches"]["count"]
    if not hosts.search(name):
        outside[0] += s["lines"]["covered"]; outside[1] += s["lines"]["count"]
pct = lambda a, b: "%5.1f %%" % (100.0 * a / b) if b else "    -  "
print("| folder | lines covered | lines | branches covered | branches |")
print("|---|---|---|---|---|")
total = [0, 0, 0, 0]
for name in sorted(folders):
    r = folders[name]
    total = [t + v for t, v in zip(total, r)]
    print("| `%s/` | %d / %d | %s | %d / %d | %s |" % (name, r[0], r[1], pct(r[0], r[1]), r[2], r[3], pct(r[2], r[3])))
print("| all of src/ | %d / %d | %s | %d / %d | %s |" % (total[0], total[1], pct(*total[:2]), total[2], total[3], pct(*total[2:])))
if final:
    print("coverage: %.1f %% of lines in src/ outside the window and web hosts" % (100.0 * outside[0] / outside[1]))
' "$PWD" "$hosts" "${2:-}"
}

if $reach; then
  for harness in program script fonts; do
    rm -rf "$build/profiles-$harness"
    mkdir -p "$build/profiles-$harness"
    LLVM_PROFILE_FILE="$PWD/$build/profiles-$harness/%p.profraw" \
      "$build/tests/corpus_replay" "$harness" "tests/fuzz/corpus/$harness" >/dev/null 2>&1
    merge "$build/reach-$harness.profdata" "$build/profiles-$harness"
    echo
    echo "Reach of the $harness harness's corpus alone (tests/fuzz/corpus/$harness):"
    table "$build/reach-$harness.profdata"
  done
  echo
fi

echo "Coverage of src/ by every test ($(($(date +%s) - start)) s: build $((built - start)) s, tests $((tested - built)) s):"
table "$build/coverage.profdata" final
exit "$status"
