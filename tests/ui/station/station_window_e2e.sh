#!/bin/sh
# TovanStation.exe under Wine on a real X server, driven from outside by the
# keyboard and the mouse as an operator would (xdotool), with devices coming
# and going in the serial-port map:
#   started with the image and the log on its command line; the pattern
#   "COM6?" typed into its field (four Tabs from the image field); Start
#   clicked with the mouse; COM60 plugged in, then COM61, which refuses;
#   then COM62, paced at 38400 baud (its first block takes about 17 s, long
#   enough for the questions and short of the line's stall limit): once its
#   download has begun, Enter presses nothing, Esc asks first and No (the
#   default, Enter) keeps it going; Esc answered Yes ends the window once the
#   unit on the wire has gone out, as closing does.
# The log must hold one end per device (completed, refused, interrupted),
# COM60's saved image must equal the file, and TovanStation.ini beside the
# program must keep the fields.
#
# With TOVAN_E2E_SHOTS=DIR (and xwd, from x11-apps) the X screen is saved
# at each step as DIR/station-e2e-N-STEP.xwd, to look at what the operator
# saw (xwdtopnm and pnmtopng make PNGs of them).
#
# usage: station_window_e2e.sh TOVAN_STATION_EXE TOVAN_SIM IMAGE
# Run by scripts/test-windows inside its Wine stage: WINEPREFIX and DISPLAY
# name a prefix drawing on an X server, whose server runs, with no
# COM60-COM62 of its own. Needs xdotool.
set -eu
station_exe=$1
sim=$2
image=$3
root=$(cd "$(dirname "$0")/../../.." && pwd)

e2e_name="station window e2e"
e2e_ports="60 61 62"
# work, pids, fail, die, e2e_end.
. "$(dirname "$0")/../../support/e2e_run.sh"
explain() {
  [ ! -s "$work/station.log" ] || { echo "TovanStation.exe printed:"; tail -n 30 "$work/station.log"; }
}

# plug, unplug; caption, await_window, keys_to, type_to.
. "$(dirname "$0")/../../support/serial_port_map.sh"
. "$(dirname "$0")/../../support/x_windows.sh"

shots=0
shot() {
  [ -n "${TOVAN_E2E_SHOTS:-}" ] || return 0
  shots=$((shots + 1))
  xwd -root -silent > "$TOVAN_E2E_SHOTS/station-e2e-$shots-$1.xwd" || echo "station window e2e: no picture of $1"
}

# The devices' ends the log holds, its started records left out.
records() { if [ -f "$log" ]; then grep -vc '"outcome":"started"' "$log" || true; else echo 0; fi; }
# Waits until the log holds $1 ends; every download ends within the guard.
await_records() {
  n=0
  while [ "$(records)" -lt "$1" ] && [ $n -lt 1200 ]; do
    kill -0 "$station" 2>/dev/null || die "TovanStation.exe ended before $1 record(s)"
    sleep 0.1; n=$((n + 1))
  done
  [ "$(records)" -ge "$1" ] || die "the log holds $(records) record(s), not $1: $(cat "$log" 2>/dev/null)"
}

station_caption=$(caption kStationCaption)
app=$work/app
mkdir "$app"
cp "$station_exe" "$app/TovanStation.exe"
log=$work/line.jsonl
(cd "$app" && exec wine TovanStation.exe --image "$(winepath -w "$image")" --log "$(winepath -w "$log")") \
  > "$work/station.log" 2>&1 &
station=$!
pids="$pids $station"
window=$(await_window "$station_caption" 60) || die "no window captioned \"$station_caption\""

# The pattern typed in; Start clicked in its place on the template: 648, 18
# of 716 by 410 dialog units, inside Wine's frame (3 pixels each side, and
# the caption's 22 more at the top).
keys_to "$window" Tab Tab Tab Tab
type_to "$window" 'COM6?'
eval "$(xdotool getwindowgeometry --shell "$window")"
client_width=$((WIDTH - 6))
client_height=$((HEIGHT - 28))
shot typed
xdotool mousemove --window "$window" $((3 + client_width * 648 / 716)) $((25 + client_height * 18 / 410)) click 1

plug 60
await_records 1
shot completed
plug 61 --refuse 1:2
await_records 2
shot refused
plug 62 --baud 38400
n=0
while ! grep -q '^unit 0:' "$work/com62.sim.err" 2>/dev/null && [ $n -lt 600 ]; do sleep 0.1; n=$((n + 1)); done
grep -q '^unit 0:' "$work/com62.sim.err" || die "COM62 was never sent the image"
shot sending
# Enter, which a barcode scanner sends after every scan, presses no button
# while the station runs.
keys_to "$window" Return
! await_window TovanStation 1 > /dev/null || die "Enter during a download opened a box"
kill -0 "$station" 2>/dev/null || die "TovanStation.exe ended on Enter"
# Esc asks first, No the default: a second Enter answers No and the station
# goes on; asked again, Yes (a Tab from No) stops it.
keys_to "$window" Escape
box=$(await_window TovanStation 30) || die "Esc during a download asked nothing"
shot asked
keys_to "$box" Return
await_gone TovanStation 30 || die "the question stayed open after Enter"
kill -0 "$station" 2>/dev/null || die "TovanStation.exe ended although the answer was No"
grep -q '^unit 0:' "$work/com62.sim.err" || die "COM62 lost its download"
keys_to "$window" Escape
box=$(await_window TovanStation 30) || die "Esc asked nothing the second time"
keys_to "$box" Tab Return
shot closing
n=0
while kill -0 "$station" 2>/dev/null && [ $n -lt 600 ]; do sleep 0.1; n=$((n + 1)); done
! kill -0 "$station" 2>/dev/null || die "TovanStation.exe did not end after Esc"

[ "$(records)" -eq 3 ] || fail "log: $(records) record(s), wanted 3: $(cat "$log")"
for record in 60:completed 61:refused 62:interrupted; do
  grep -q "\"port\":\"COM${record%:*}\",.*\"outcome\":\"${record#*:}\"" "$log" ||
    fail "log: no record of $record: $(cat "$log")"
done
cmp -s "$image" "$work/saved-60.bin" || fail "COM60: the saved image differs from the file"
[ ! -f "$work/saved-61.bin" ] || fail "COM61: the refusing device saved an image"
[ ! -f "$work/saved-62.bin" ] || fail "COM62: the interrupted device saved an image"
ini=$(tr -d '\r' < "$app/TovanStation.ini" 2>/dev/null || true)
case $ini in *"Match=COM6?"*) ;; *) fail "TovanStation.ini does not keep the pattern: $ini" ;; esac

e2e_end
