#!/usr/bin/env bash
# Builds the system, optimised and without the tests, in a folder of its own (the tests
# keep build/ in Debug), and starts it on the embedded default database (SQLite),
# creating that database with demo data on first run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export KIV_BUILD_DIR=${KIV_BUILD_DIR:-build-release}
KIV_BUILD_TYPE=Release KIV_CMAKE_ARGS="-DKIV_TESTS=OFF" scripts/build.sh
bin=$KIV_BUILD_DIR/bin
data=${KIV_DEMO_SERVER:-$HOME/.local/share/kiv/demo}

if [ -x "$bin/kivdbinstall" ] && [ ! -f "$data/server.db" ]; then
  echo "Creating the demo database in $data"
  "$bin/kivdbinstall" --server "$data" --demo
fi

if [ -x "$bin/Pultron" ]; then
  cd "$bin"
  exec ./Pultron "/server=$data" "$@"
fi

echo "The host program is not built yet; what exists is in $bin:"
ls "$bin"
