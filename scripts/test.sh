#!/usr/bin/env bash
# Installs what is missing, builds everything, starts a throw-away PostgreSQL
# cluster and runs every test on both database engines.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Objects are cached across clones: paths are taken relative to the checkout.
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.ccache}
export CCACHE_BASEDIR=$PWD
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
scripts/build.sh
# Use the cluster if it already runs (a developer's), else start one and stop it afterwards.
if ! scripts/pg-test-server.sh status >/dev/null 2>&1; then
  trap 'scripts/pg-test-server.sh stop' EXIT
fi
KIV_TEST_PG=$(scripts/pg-test-server.sh start)
export KIV_TEST_PG
ctest --test-dir "${KIV_BUILD_DIR:-build}" --output-on-failure -j "${KIV_JOBS:-$(nproc)}" "$@"
