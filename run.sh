#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program in its window.
set -euo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
kd_install_packages

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)"
exec build/src/kolvaro-draw
