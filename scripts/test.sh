#!/usr/bin/env bash
# Installs what is missing, builds everything, starts a throw-away PostgreSQL
# cluster and runs every test on both database engines.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
# Use the cluster if it already runs (a developer's), else start one and stop it afterwards.
if ! scripts/pg-test-server.sh status >/dev/null 2>&1; then
  trap 'scripts/pg-test-server.sh stop' EXIT
fi
KIV_TEST_PG=$(scripts/pg-test-server.sh start)
export KIV_TEST_PG
ctest --test-dir "${KIV_BUILD_DIR:-build}" --output-on-failure -j "${KIV_JOBS:-$(nproc)}" "$@"
