#!/usr/bin/env bash
# Configures and builds the whole project into build/ (the program folder is build/bin).
# KIV_BUILD_DIR, KIV_BUILD_TYPE (Debug) and KIV_CMAKE_ARGS choose another folder, build
# type or options at the first configure; KIV_JOBS the number of jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${KIV_BUILD_DIR:-build}
if [ ! -f "$build_dir/build.ninja" ]; then
  # shellcheck disable=SC2086
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${KIV_BUILD_TYPE:-Debug} ${KIV_CMAKE_ARGS:-}
fi
cmake --build "$build_dir" -j "${KIV_JOBS:-$(nproc)}"
