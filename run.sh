#!/usr/bin/env bash
# Installs what building and running the program needs (only that: the test
# tools come with ./test.sh), builds the two programs, and starts the window.
# With --web it builds and serves the web edition instead.
set -euo pipefail
caller=$PWD
cd "$(dirname "$0")"
# KD_JOBS=N: N jobs for the builds (default: one a core).
source tools/jobs.sh
kd_jobs

# ./run.sh --web [--port N] [--no-isolation]: the web edition, built into
# build-web/site and served on 127.0.0.1 with the headers that let it
# compute on workers. Where the system's Emscripten is older than Debian
# 13's, tools/web_build.sh first makes a Debian 13 root with it (once).
if [ "${1:-}" = --web ]; then
  shift
  tools/web_site.sh build-web/site
  echo "Serving build-web/site; open the address below in a browser (Ctrl+C stops)."
  exec python3 web/serve.py build-web/site "$@"
fi

source tools/packages.sh
kd_install_packages "${KD_RUN_PACKAGES[@]}"
kd_sdl2_headers "$PWD/build/sdl2-dev"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKD_TESTS=OFF "${KD_SDL2_CMAKE[@]}" >/dev/null
cmake --build build -j "$KD_JOBS" --target kolvaro-draw kolvaro-replay
# The program runs where it was asked from: screenshots land there, not in
# the repository.
program="$PWD/build/src/kolvaro-draw"
cd "$caller"
exec "$program" "$@"
