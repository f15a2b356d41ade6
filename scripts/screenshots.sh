#!/usr/bin/env bash
# Takes screenshots of the host on a fresh demo database under a virtual X server: the
# main window, every service's list and its editor (the body editor where there is one, also
# after a number was typed in its number row), the terminals list's sort, find and filter
# dialogs, the first run's forced password change and menu settings, in Russian or English, into
# docs/screenshots (or the folder given).
# Needs a build (scripts/build.sh) and xvfb. Usage: scripts/screenshots.sh [ru|en] [folder]
set -euo pipefail
cd "$(dirname "$0")/.."
language=${1:-ru}
case "$language" in
  ru|en) ;;
  *) echo "usage: $0 [ru|en] [output folder]" >&2; exit 2 ;;
esac
out=$(realpath -m "${2:-docs/screenshots}")
build=$(realpath "${KIV_BUILD_DIR:-build}")
command -v xvfb-run >/dev/null || { echo "missing xvfb-run (apt-get install xvfb xauth)" >&2; exit 1; }

cmake --build "$build" --target tst_operatorroads
mkdir -p "$out"
rm -f "$out/$language"-*.png
cd "$build/bin"
for road in "everyWindowDrawn:$language" "firstRunRoad:sqlite:$language"; do
  KIV_SCREENSHOTS="$out" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$build/tests/tst_operatorroads" "$road"
done
ls "$out"
