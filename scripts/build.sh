#!/usr/bin/env bash
# Configures and builds the whole project into build/ (the program folder is build/bin).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${KIV_BUILD_DIR:-build}
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${KIV_BUILD_TYPE:-Debug}
fi
cmake --build "$build_dir" -j "${KIV_JOBS:-$(nproc)}"
