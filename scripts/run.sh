#!/usr/bin/env bash
# Builds the system and starts it on the embedded default database (SQLite),
# creating that database with demo data on first run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
bin=${KIV_BUILD_DIR:-build}/bin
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
