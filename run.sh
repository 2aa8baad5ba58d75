#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
kd_install_packages

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)"
if [ -x build/src/kolvaro-draw ]; then
  exec build/src/kolvaro-draw "$@"
fi
echo "Built the diagram engine and its tests. The program's window arrives with a later change;"
echo "until then ./test.sh runs everything headless."
