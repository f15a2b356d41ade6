#!/usr/bin/env bash
# Takes screenshots of the host on a fresh demo database under a virtual X server:
# the main window with the demo menu, the terminal list and the terminal editor.
# Needs a build (scripts/build.sh) and the Debian packages xvfb, x11-apps (xwd),
# xdotool and netpbm. Usage: scripts/screenshots.sh [output folder]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/screenshots}")
bin=$(realpath "${KIV_BUILD_DIR:-build}/bin")

for tool in xvfb-run xwd xdotool xwdtopnm pnmtopng; do
  command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install xvfb x11-apps xdotool netpbm)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
"$bin/kivdbinstall" --server "$work/demo" --demo >/dev/null

cat > "$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -u
bin=$1 server=$2 out=$3 password=$4
snap() { xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$out/$1.png"; }
cd "$bin"
./Pultron "/server=$server" /user=KIVADMIN "/password=$password" >/dev/null 2>&1 &
host=$!
sleep 8
snap host-main-window
xdotool mousemove 190 8 click 1; sleep 1      # the "Терминалы" menu: its first item
xdotool key Down Return; sleep 6              # opens the terminal list
snap terminals-list
xdotool key Insert; sleep 3                   # a new terminal
snap terminal-editor
kill "$host" 2>/dev/null
wait "$host" 2>/dev/null || true
SESSION
chmod +x "$work/session.sh"
xvfb-run -a -s "-screen 0 1280x800x24" "$work/session.sh" "$bin" "$work/demo" "$out" "${KIV_DEMO_PASSWORD:-kiv}"
ls "$out"
