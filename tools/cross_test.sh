#!/usr/bin/env bash
# Builds for another CPU with Debian's cross toolchain and multiarch
# libraries, and runs under QEMU's user-mode emulation what could differ
# there:
#
#   tools/cross_test.sh aarch64
#   tools/cross_test.sh windows    (tools/windows_test.sh: MinGW-w64 and Wine)
#
# On aarch64 long double is IEEE quad, so the program's extended type is the
# software one. Run there: the extended type's tests; the kernel's
# differential tests on every Highway target compiled and supported, at
# several SVE vector lengths; the whole-diagram tests; the golden screens;
# and the cross-built kolvaro-replay playing the example script, which must
# write the committed golden PNG byte for byte. It also makes the arm64
# Debian package (kolvaro-draw_VERSION_arm64.deb, the window program built
# against the arm64 SDL2), checks it with lintian, and runs what it installs,
# unpacked: its kolvaro-replay plays the golden scripts to the committed
# screens, its kolvaro-draw opens its window on Xvfb and shows the title
# screen the replay shows, and ends with status 0 when asked to.
#
# Emulation is slow: the kernel's random cases are cut (KD_KERNEL_STEPS
# random single steps, KD_KERNEL_COLUMNS columns of whole level-2 orbits);
# edge values, boundary cases and the whole orbits of the level-4 seeds
# always run in full. KD_CROSS_JOBS sets how
# many programs run at once (default: KD_JOBS, else nproc).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
source tools/parallel_jobs.sh
source tools/png_session.sh
source tools/xvfb.sh

arch=${1:-}
# 64-bit Windows: MinGW-w64 and Wine, a script of its own.
[ "$arch" = windows ] && exec tools/windows_test.sh
case "$arch" in
  aarch64)
    deb_arch=arm64
    toolchain=cmake/aarch64-linux-gnu.cmake
    # SVE vector lengths in bits; QEMU's "max" CPU has SVE2 and takes the
    # length in bytes as sve-default-vector-length.
    vector_bits=(128 256 512 1024 2048)
    sve_cpu() { echo "max,sve-default-vector-length=$(($1 / 8))"; }
    # The tests that run once: at 512 bits, which gives SVE2 its widest
    # registers short of the extremes.
    once_cpu=$(sve_cpu 512)
    # The example replayed on a NEON-only CPU (as on a Raspberry Pi 4) and on
    # 128-bit SVE2 (as on Neoverse N2), where the fixed-length target runs.
    replay_cpus=(cortex-a72 "$(sve_cpu 128)")
    ;;
  *)
    echo "usage: tools/cross_test.sh aarch64|windows" >&2
    exit 2
    ;;
esac

# The cross compiler and QEMU for this machine, the libraries for the other.
if ! dpkg --print-foreign-architectures | grep -qx "$deb_arch"; then
  echo "Adding the Debian architecture $deb_arch"
  if [ "$(id -u)" -ne 0 ]; then sudo dpkg --add-architecture "$deb_arch"; else dpkg --add-architecture "$deb_arch"; fi
fi
qemu_packages=()
command -v "qemu-$arch" >/dev/null || command -v "qemu-$arch-static" >/dev/null || qemu_packages=(qemu-user)
kd_install_packages cmake ninja-build pkg-config "g++-$arch-linux-gnu" "${qemu_packages[@]}" \
  "libgtest-dev:$deb_arch" "libhwy-dev:$deb_arch" "libpng-dev:$deb_arch" "libfreetype-dev:$deb_arch" \
  "libsdl2-dev:$deb_arch" dpkg-dev lintian xvfb xdotool imagemagick
qemu=$(command -v "qemu-$arch" || command -v "qemu-$arch-static")

jobs=${KD_CROSS_JOBS:-${KD_JOBS:-$(nproc 2>/dev/null || echo 2)}}
steps=${KD_KERNEL_STEPS:-1000000}
columns=${KD_KERNEL_COLUMNS:-3}
build=build-$arch
logs=$build/cross-logs
start=$(date +%s)

# The two programs, what the package installs beside them (its icons drawn
# by the cross-built tools under QEMU), and the test programs this script
# runs; not everything: packaging builds only what it installs.
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKD_WERROR=ON -DKD_WINDOW=ON -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
QEMU_CPU=$once_cpu cmake --build "$build" -j "$jobs" \
  --target kernel_test extended_test diagram_test golden_test kolvaro-replay kolvaro-draw kd_install_files
rm -rf "$logs"
mkdir -p "$logs"
built=$(date +%s)

# The package, checked as tools/package_test.sh checks the machine's own.
rm -f "$build"/kolvaro-draw_*.deb
(cd "$build" && cpack -G DEB) >"$logs/cpack.log" 2>&1 || {
  cat "$logs/cpack.log"
  echo "FAIL: cpack"
  exit 1
}
deb=$(ls "$build"/kolvaro-draw_*_"$deb_arch".deb)
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2 libfreetype libpng libc6; do
  grep -q "$lib" <<<"$depends" || { echo "FAIL: $deb does not depend on $lib: $depends"; exit 1; }
done
lintian --fail-on error --suppress-tags-from-file /dev/null "$deb" >"$logs/lintian.log" 2>&1 ||
  { cat "$logs/lintian.log"; echo "FAIL: lintian reports errors in $deb"; exit 1; }
# What it installs, unpacked: the programs find their fonts from their own
# location, as installed.
unpacked=$(mktemp -d "${TMPDIR:-/tmp}/kd-cross-deb.XXXXXX")
trap 'rm -rf "$unpacked"' EXIT
trap 'exit 130' INT TERM
dpkg-deb -x "$deb" "$unpacked"
packaged=$(date +%s)

# The once-only tests, by test program: the extended type, the diagram and
# its golden screen, the scripted golden screens (less the example, which the
# cross-built replay plays below), and the whole diagrams drawn by the
# production kernel and by the reference. The kernel's other tests run per
# vector length below.
once_programs=(extended_test diagram_test golden_test kernel_test)
launch once env QEMU_CPU="$once_cpu" ctest --test-dir "$build" -j "$jobs" --no-tests=error --output-on-failure \
  -L "^($(IFS='|'; echo "${once_programs[*]}"))\$" -E '^FastKernel\.|typical_run'

# The kernel's differential tests, one program per test and vector length.
kernel=$build/tests/kernel_test
mapfile -t kernel_tests < <(QEMU_CPU=$once_cpu "$qemu" "$kernel" --gtest_list_tests \
  --gtest_filter='FastKernel.*' | awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }')
if [ ${#kernel_tests[@]} -eq 0 ]; then
  echo "FAIL: $kernel lists no FastKernel tests"
  exit 1
fi
for bits in "${vector_bits[@]}"; do
  for t in "${kernel_tests[@]}"; do
    launch "kernel-$bits-$t" env QEMU_CPU="$(sve_cpu "$bits")" KD_KERNEL_STEPS="$steps" \
      KD_KERNEL_COLUMNS="$columns" "$qemu" "$kernel" --gtest_filter="$t"
  done
done
for cpu in "${replay_cpus[@]}"; do
  launch "replay-$cpu" env QEMU_CPU="$cpu" "$qemu" "$build/src/kolvaro-replay" \
    examples/typical_run.script -o "$logs/typical_run-$cpu.png"
done
# The packaged replay on the golden scripts, on a Raspberry Pi 4's CPU.
pi_cpu=cortex-a72
golden_scripts=(tests/golden/*/input.script)
for script in "${golden_scripts[@]}"; do
  name=$(basename "$(dirname "$script")")
  launch "deb-golden-$name" env QEMU_CPU="$pi_cpu" "$qemu" "$unpacked/usr/bin/kolvaro-replay" \
    "$script" -o "$logs/deb-golden-$name.png"
done

# The packaged window program on an X server of its own: its window must
# show the title screen the packaged replay shows, and the program must end
# with status 0 when asked to (SIGTERM, as a closed window).
window_test() {
  local dir=$logs/window xvfb="" draw="" win="" status
  mkdir -p "$dir/home"
  stop() {
    [ -n "$draw" ] && kill -9 "$draw" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    echo "$*"
    return 1
  }
  kd_xvfb "$dir" || stop "Xvfb did not start: $(cat "$dir/xvfb.log")" || return
  export HOME=$dir/home QEMU_CPU=$pi_cpu
  : >"$dir/empty.script"
  status=0
  "$qemu" "$unpacked/usr/bin/kolvaro-replay" "$dir/empty.script" -o "$dir/title.png" 2>"$dir/replay.log" ||
    status=$?
  # An empty script leaves the program waiting for input at the title screen.
  [ $status -eq 2 ] || stop "the packaged replay of an empty script: status $status, $(cat "$dir/replay.log")" || return
  (cd "$dir" && exec "$qemu" "$unpacked/usr/bin/kolvaro-draw") 2>"$dir/draw.log" &
  draw=$!
  # SDL may replace its first window by another while it sets up, and an X
  # call on a window going away can hang: so the newest window is looked up
  # again each time, every X client is bounded by timeout, and the whole wait
  # by a deadline (the program is emulated on a busy machine).
  local deadline=$((SECONDS + 240))
  while [ $SECONDS -lt $deadline ] && kill -0 "$draw" 2>/dev/null; do
    win=$(timeout 10 xdotool search --onlyvisible --name '^Kolvaro-Draw' 2>/dev/null | tail -n 1)
    # The window is up before its first picture: wait for the title screen.
    [ -n "$win" ] && timeout 20 import -window "$win" "$dir/window.png" 2>/dev/null &&
      compare -metric AE "$dir/window.png" "$dir/title.png" null: >"$dir/compare.log" 2>&1 && break
    sleep 0.2
  done
  kill -0 "$draw" 2>/dev/null || stop "kolvaro-draw ended: $(cat "$dir/draw.log")" || return
  [ -n "$win" ] || stop "no window in 240 s: $(cat "$dir/draw.log")" || return
  compare -metric AE "$dir/window.png" "$dir/title.png" null: >"$dir/compare.log" 2>&1 ||
    stop "in 240 s the window did not show the replay's title screen" \
      "($(cat "$dir/compare.log") pixels differ): $dir/window.png, $dir/title.png" || return
  kill -TERM "$draw"
  for _ in $(seq 300); do kill -0 "$draw" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$draw" 2>/dev/null; then
    stop "kolvaro-draw did not end in 30 s when asked to"
    return
  fi
  status=0
  wait "$draw" || status=$?
  draw=""
  [ $status -eq 0 ] || stop "asked to end, kolvaro-draw's status was $status: $(cat "$dir/draw.log")" || return
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null
  echo "window $win opened on $DISPLAY, showed the title screen, ended with status 0"
}
launch window window_test
wait

failed=0
passes=0
failures=0
skipped=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# Per vector length: the targets that ran and the width each really had.
echo
echo "Highway targets run by the kernel's tests, per SVE vector length set by"
echo "QEMU_CPU=max,sve-default-vector-length=BYTES (${#kernel_tests[@]} tests each, $steps random steps,"
echo "$columns columns of level-2 orbits, the level-4 orbits in full):"
for bits in "${vector_bits[@]}"; do
  seen=$(cat "$logs"/kernel-"$bits"-*.log | sed -n 's/^\[ target   \] //p' | sort -u)
  echo "  $bits bits: $(echo "$seen" | paste -sd ';' - | sed 's/;/; /g')"
  for needed in NEON SVE SVE2; do
    echo "$seen" | grep -q "^$needed," || fail "$needed did not run at $bits bits"
  done
  # SVE targets must have the length asked for; NEON has 128 bits everywhere.
  if echo "$seen" | grep '^SVE' | grep -vq ", $bits-bit vectors"; then
    fail "the emulated CPU did not give $bits-bit SVE vectors"
  fi
  for t in "${kernel_tests[@]}"; do
    log=$logs/kernel-$bits-$t.log
    if [ "$(cat "$logs/kernel-$bits-$t.status")" != 0 ]; then
      failures=$((failures + 1))
      fail "$t at $bits-bit SVE vectors (QEMU_CPU=$(sve_cpu "$bits")):"
      { grep -E -A12 'Failure|FAILED|rror' "$log" || tail -n 20 "$log"; } | head -n 60 | sed 's/^/    /' || true
    else
      passes=$((passes + 1))
    fi
  done
done

echo
echo "Extended type, diagram, golden screens and whole diagrams (QEMU_CPU=$once_cpu):"
tail -n 20 "$logs/once.log" | sed -n '/tests passed\|tests failed/,$p' | sed 's/^/  /'
[ "$(cat "$logs/once.status")" = 0 ] || {
  cat "$logs/once.log"
  fail "tests under QEMU_CPU=$once_cpu"
}
# Each program must have run: a renamed one would otherwise drop out unseen.
for p in "${once_programs[@]}"; do
  grep -q "^$p *=" "$logs/once.log" || fail "no test of $p ran"
done
summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$logs/once.log" || true)
if [[ $summary =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
  skipped=$(grep -c '^[[:space:]]*[0-9]* - .* (Skipped)$' "$logs/once.log" || true)
  failures=$((failures + BASH_REMATCH[1]))
  passes=$((passes + BASH_REMATCH[2] - BASH_REMATCH[1] - skipped))
fi

golden=tests/golden/typical_run/screen.png
for cpu in "${replay_cpus[@]}"; do
  status=$(cat "$logs/replay-$cpu.status")
  if [ "$status" != 0 ]; then
    cat "$logs/replay-$cpu.log"
    fail "kolvaro-replay on QEMU_CPU=$cpu exited $status"
    failures=$((failures + 1))
  elif ! kd_same_but_session "$logs/typical_run-$cpu.png" "$golden"; then
    fail "kolvaro-replay on QEMU_CPU=$cpu wrote $logs/typical_run-$cpu.png, not $golden"
    failures=$((failures + 1))
  else
    passes=$((passes + 1))
    echo "kolvaro-replay examples/typical_run.script on QEMU_CPU=$cpu: $golden byte for byte (its session chunk aside)"
  fi
done

# The package and what it installed.
echo
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes; Depends: $depends"
echo "lintian: no errors, $(grep -c . "$logs/lintian.log" || true) other lines"
golden_same=0
for script in "${golden_scripts[@]}"; do
  name=$(basename "$(dirname "$script")")
  status=$(cat "$logs/deb-golden-$name.status")
  # 2: the script ended with the program waiting for more input.
  if [ "$status" != 0 ] && [ "$status" != 2 ]; then
    cat "$logs/deb-golden-$name.log"
    fail "the packaged kolvaro-replay on $script exited $status"
    failures=$((failures + 1))
  elif ! kd_same_but_session "$logs/deb-golden-$name.png" "$(dirname "$script")/screen.png"; then
    fail "the packaged kolvaro-replay on $script wrote $logs/deb-golden-$name.png, not its screen.png"
    failures=$((failures + 1))
  else
    passes=$((passes + 1))
    golden_same=$((golden_same + 1))
  fi
done
echo "packaged kolvaro-replay on QEMU_CPU=$pi_cpu: $golden_same of ${#golden_scripts[@]} golden scripts" \
  "played to their screen.png byte for byte"
if [ "$(cat "$logs/window.status")" = 0 ]; then
  passes=$((passes + 1))
  echo "packaged kolvaro-draw on QEMU_CPU=$pi_cpu: $(cat "$logs/window.log")"
else
  failures=$((failures + 1))
  fail "the packaged kolvaro-draw under Xvfb: $(cat "$logs/window.log")"
fi

end=$(date +%s)
echo "Cross test $arch: built in $((built - start)) s, packaged in $((packaged - built)) s," \
  "tests ran $((end - packaged)) s with $jobs at once"
echo "$arch: $passes passed, $failures failed, $skipped skipped"
[ $failed = 0 ]
