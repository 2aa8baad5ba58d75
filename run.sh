#!/usr/bin/env bash
# Installs what building and running the program needs (only that: the test
# tools come with ./test.sh), builds the two programs, and starts the window.
set -euo pipefail
caller=$PWD
cd "$(dirname "$0")"
source tools/packages.sh
kd_install_packages "${KD_RUN_PACKAGES[@]}"
kd_sdl2_headers "$PWD/build/sdl2-dev"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKD_TESTS=OFF "${KD_SDL2_CMAKE[@]}" >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target kolvaro-draw kolvaro-replay
# The program runs where it was asked from: screenshots land there, not in
# the repository.
program="$PWD/build/src/kolvaro-draw"
cd "$caller"
exec "$program" "$@"
