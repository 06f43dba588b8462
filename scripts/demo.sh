#!/usr/bin/env bash
# Runs the demo: the platform simulator (HTTPS, alarm scenario) and the client with the module.
# With a display the client opens a window; without one it runs under Xvfb for DEMO_SECONDS (default 30)
# and saves demo-work/screenshot.png.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/build.sh build

work="$root/demo-work"
mkdir -p "$work/sim-data" "$work/client"
simlog="$work/sim.log"
: > "$simlog"

"$root/build/bin/pyrandel-platform-sim" --port "${DEMO_PORT:-0}" --data-dir "$work/sim-data" \
  --scenario "${DEMO_SCENARIO_SECONDS:-6}" > "$simlog" 2> "$work/sim-requests.log" &
simpid=$!
trap 'kill $simpid 2>/dev/null || true; wait $simpid 2>/dev/null || true' EXIT

port=""; cert=""
for _ in $(seq 1 100); do
  port=$(sed -n 's/^PYRANDEL_SIM_PORT=//p' "$simlog" | head -n1)
  cert=$(sed -n 's/^PYRANDEL_SIM_CERT=//p' "$simlog" | head -n1)
  [ -n "$port" ] && [ -n "$cert" ] && break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "The simulator did not start; see $simlog and $work/sim-requests.log" >&2
  exit 1
fi
echo "Simulator on https://127.0.0.1:$port (certificate $cert)"

# The fisheye camera of Entrance B has never been corrected: the operator does it from the cell's menu.
rm -f "$work/client/fisheye.dat"

# The client trusts the simulator's self-signed certificate through its local configuration.
cat > "$work/client/Localcfg.ini" <<INI
[Https]
enable=1
caFile=$cert
INI

client=("$root/build/bin/pyrandel-client" --server "127.0.0.1:$port" --user admin --workdir "$work/client")
export PYRANDEL_SKIN_DIR="$root/skin"
export PYRANDEL_PASSWORD="${DEMO_PASSWORD:-admin123}"
if [ -n "${DISPLAY:-}" ]; then
  "${client[@]}"
else
  seconds=${DEMO_SECONDS:-100}
  # No sound device here: the speaker writes what it plays into a file.
  export PYRANDEL_SPEAKER_WAV="$work/client/speaker.wav"
  echo "No display: running headless under Xvfb for $seconds s, doing what a person would"
  # The test bench first (a stream the camera drops after 8 s, one that never answers, one refused), then
  # live thermal video beside an offline channel (Hall C; a channel row opens its whole device from cell 0),
  # then the newest alarm's dialog on each of its tabs. The test bench is also shot at once, while its
  # cells still request (busy marks), and a live cell alone over the grid (double-click, and back), and
  # the window at 1000 x 650; the panoramic camera put into split trace from its right-click menu (1P+3 with
  # three detail windows, then 1P+6 from the mode popup, then back). The fisheye camera is corrected from
  # its menu (in-ceiling mount), and the choice kept in fisheye.dat. A live cell's right-click
  # menu is shot open, and the cell zoomed two levels. The Gate A cell is saved as a view with Ctrl+S.
  xvfb-run -a -s "-screen 0 1400x900x24" "${client[@]}" --quit-after "$seconds" \
    --open "Drop after 8 s" --open wait:1 --open "shot:$work/screenshot-requesting.png" \
    --open wait:11 --open "shot:$work/screenshot-test-bench.png" \
    --open "Hall C thermal 1" --open wait:4 --open "shot:$work/screenshot-live.png" \
    --open "cell:0:snapshot" --open wait:1 --open "cell:0:record" --open wait:4 \
    --open "shot:$work/screenshot-cell-toolbar.png" --open "cell:0:record" --open wait:1 \
    --open "shot:$work/screenshot-ptz-before.png" --open "ptz:0:BTN_RIGHT:1" --open wait:0.5 \
    --open "shot:$work/screenshot-ptz-after.png" \
    --open dblcell:0 --open wait:1 --open "shot:$work/screenshot-cell-alone.png" --open dblcell:0 \
    --open "Square panorama" --open wait:4 --open "choose:0:Screen Mode>1+3 Mode" --open wait:3 \
    --open "shot:$work/screenshot-split-trace.png" --open "choose:0:Spilt trace>btn1_6Ex" --open wait:3 \
    --open "shot:$work/screenshot-split-trace-1p6.png" --open "choose:0:Screen Mode>Normal Mode" --open wait:1 \
    --open "menu:0:$work/screenshot-cell-menu.png" --open wait:2 \
    --open zoom:0:2 --open wait:1.5 --open "shot:$work/screenshot-cell-zoomed.png" \
    --open zoom:0:-2 \
    --open "Gate A thermal" --open wait:4 --open "cell:0:sound" --open wait:1.5 \
    --open "shot:$work/screenshot-sound-on.png" \
    --open saveview --open "viewdlg:Morning gate:Gates:$work/screenshot-save-view-dialog.png" --open wait:2 \
    --open "Lobby thermal dual 1" --open wait:4 --open "shot:$work/screenshot-ivs-overlays.png" \
    --open "Entrance B thermal" --open wait:5 --open "choose:0:Fisheye_FitMode>In-ceiling Mount" --open wait:2 \
    --open "shot:$work/screenshot-fisheye.png" \
    --open alarm:0 --open wait:2 --open "shot:$work/screenshot-alarm-snapshots.png" \
    --open alarm:2 --open wait:5 --open "shot:$work/screenshot-alarm-live.png" \
    --open alarm:1 --open wait:6 --open "shot:$work/screenshot-alarm-recording.png" \
    --open size:1000x650 --open wait:2 --open "shot:$work/screenshot-small-window.png" \
    --screenshot "$work/screenshot.png"
fi
