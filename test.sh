#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, runs every test,
# then runs them again in an address + undefined-behaviour sanitizer build.
set -euo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
kd_install_packages

# KD_JOBS=N: N jobs for every build and ctest run (default: one a core).
source tools/jobs.sh
kd_jobs
jobs=$KD_JOBS

# The sources follow the committed .clang-format.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  if ! git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror 2>/dev/null; then
    echo "Formatting differs from .clang-format; fix it with:"
    echo "  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i"
    exit 1
  fi
fi

# No include runs up a layer of ARCHITECTURE's folder table.
tools/check_layers.sh

# Configured for /usr, so the same build makes the Debian package.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKD_WERROR=ON -DKD_TESTS=ON \
  -DCMAKE_INSTALL_PREFIX=/usr
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

# Installed into a prefix and, as a .deb, into a clean Debian root.
tools/package_test.sh build

# A new user's way in: git clone and ./run.sh on a fresh Debian root, up to
# the first window, so the light package set of run.sh stays enough.
if [ "$(id -u)" -eq 0 ] && git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  bench/first_window.sh
else
  echo "The fresh-root run.sh check needs root and a git checkout: skipped"
fi

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKD_WERROR=ON -DKD_SANITIZE=ON
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

# ThreadSanitizer on the tests where threads meet: the diagram's worker pool,
# alone (diagram and kernel tests, several worker counts) and under the
# whole program. Only these programs are built; they take seconds.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKD_WERROR=ON -DKD_TSAN=ON
cmake --build build-tsan -j "$jobs" --target diagram_test kernel_test program_test
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j "$jobs" \
  -L '^(diagram_test|kernel_test|program_test)$'

# The WebAssembly edition (tools/web_build.sh, with Debian 13's Emscripten,
# in a root of its own on older systems), its tests run by Node: all of them
# in the one-thread build, where threads meet in the pthreads build; each
# with the plain and the fused kernel.
tools/web_build.sh st
tools/web_build.sh run ctest --test-dir build-web/st --output-on-failure -j "$jobs"
tools/web_build.sh mt --target kernel_test diagram_test program_test \
  kernel_relaxed_test diagram_relaxed_test program_relaxed_test
tools/web_build.sh run ctest --test-dir build-web/mt --output-on-failure -j "$jobs" \
  -R '^(kernel|diagram|program)(_relaxed)?_test$'
# The web page in Debian's Chromium (tests/web/): real keys and mouse,
# with and without the isolation headers, against kolvaro-replay.
tests/web/web_test.sh build/src/kolvaro-replay

# Fuzzing with libFuzzer, when clang is here (this script installs it), for
# a bounded time: a minute each in CI, a few seconds otherwise.
if command -v clang++ >/dev/null; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKD_FUZZ=ON -DKD_WERROR=ON
  cmake --build build-fuzz -j "$jobs" --target fuzz_program fuzz_fonts fuzz_script
  seconds=${KD_FUZZ_SECONDS:-$([ "${CI:-}" = true ] && echo 60 || echo 10)}
  for target in program fonts script; do
    corpus="build-fuzz/corpus-$target"
    rm -rf build-fuzz/findings
    mkdir -p "$corpus" build-fuzz/findings
    echo "Fuzzing $target for $seconds s"
    # The font target's skipped files would flood the log: its stderr is
    # closed, and a finding is replayed below with its report.
    mask=$([ "$target" = fonts ] && echo 2 || echo 0)
    # The program target takes sessions up to 1000 bytes (a hundred drags),
    # the font target whole .FON files (its seeds reach 18 KB).
    case $target in
      program) max_len=1000 ;;
      fonts) max_len=32768 ;;
      *) max_len=4096 ;;
    esac
    # An input running over 5 minutes is a hang (the slowest real ones take
    # under a minute), so a hang cannot hold CI for libFuzzer's 20 minutes.
    # The script target knows the format's words.
    dict=()
    [ -e "tests/fuzz/$target.dict" ] && dict=(-dict="tests/fuzz/$target.dict")
    if ! "build-fuzz/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=300 -close_fd_mask="$mask" \
      -max_len="$max_len" "${dict[@]}" \
      -artifact_prefix=build-fuzz/findings/ -print_final_stats=1 \
      "$corpus" "tests/fuzz/corpus/$target" 2>&1 | tail -n 15; then
      :
    fi
    for finding in build-fuzz/findings/*; do
      [ -e "$finding" ] || continue
      # A slow unit is an input that took over 10 s (a script typing dozens
      # of returns on "Berechnen:" computes dozens of diagrams): worth a look,
      # not a fault. Hangs end in timeout-* and fail.
      case $finding in
        */slow-unit-*)
          echo "Fuzzing $target kept a slow input: $finding"
          continue
          ;;
      esac
      echo "Fuzzing $target found $finding:"
      "build-fuzz/tests/fuzz/fuzz_$target" "$finding" || true
      exit 1
    done
  done
else
  echo "clang is not installed: fuzzing skipped"
fi
