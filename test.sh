#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, runs every test,
# then runs them again in an address + undefined-behaviour sanitizer build.
set -euo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
kd_install_packages

jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKD_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKD_WERROR=ON -DKD_SANITIZE=ON
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
