#!/bin/sh
# tovan-cli.exe station under Wine, with devices coming and going as USB
# adapters do on Windows: a device appears when its port is linked under the
# prefix's dosdevices and its value enters the serial-port map
# (HKLM\HARDWARE\DEVICEMAP\SERIALCOMM, which the station's port listing
# reads), and goes when the value leaves the map and the device is gone.
#   COM30, then COM31, one after another; then COM32 and COM33 at once, COM33
#   refusing; COM33 taken out and another device put in its place; COM30
#   taken out once every device has ended, the others left in.
# Each device must be sent the image once, each saved image must equal the
# file, and the log must hold a started record and an end per attempt with the image's
# SHA-256. The station is stopped as Ctrl-C stops it: SIGINT to the Wine
# process, which Wine hands to the console's control handler as CTRL_C_EVENT.
# Every step waits on an event: a link made, a line of the station's --json
# output.
#
# usage: station_e2e.sh TOVAN_CLI_EXE TOVAN_SIM IMAGE
# Run by scripts/test-windows inside its Wine stage: WINEPREFIX names a prefix
# whose server runs, with no COM30-COM39 of its own.
set -eu
cli_exe=$1
sim=$2
image=$3

e2e_name="station e2e"
e2e_ports="30 31 32 33"
# work, pids, fail, die, e2e_end.
. "$(dirname "$0")/../support/e2e_run.sh"
explain() { cat "$work/station.err" 2>/dev/null; }

# plug and unplug: devices appearing in the serial-port map.
. "$(dirname "$0")/../support/serial_port_map.sh"

# The station's events of the kind $1 on COM$2 so far.
events() {
  grep -c "\"event\":\"$1\",\"port\":\"COM$2\"" "$work/station.out" || true
}
# Waits until the station has told $3 (default 1) events of the kind $1 on
# COM$2; every device's download ends within the guard.
await_event() {
  k=0
  while [ "$(events "$1" "$2")" -lt "${3:-1}" ] && [ $k -lt 1200 ]; do
    kill -0 "$station" 2>/dev/null || die "the station ended before $1 on COM$2"
    sleep 0.05; k=$((k + 1))
  done
  [ "$(events "$1" "$2")" -ge "${3:-1}" ] || die "no $1 on COM$2"
}

log=$work/station.jsonl
image_w=$(winepath -w "$image")
log_w=$(winepath -w "$log")
: > "$work/station.out"
wine "$cli_exe" station --json --image "$image_w" --match 'COM3?' --log "$log_w" \
  > "$work/station.out" 2> "$work/station.err" &
station=$!
pids="$pids $station"

plug 30
await_event appeared 30
plug 31
await_event appeared 31
plug 32
plug 33 --refuse 1:2
await_event done 33
unplug 33
await_event removed 33
plug 33
for n in 30 31 32; do await_event done "$n"; done
await_event done 33 2
# A look at the ports after every device has ended: the ones left in are not
# sent the image again.
unplug 30
await_event removed 30
kill -INT "$station"
status=0
wait "$station" || status=$?
[ "$status" -eq 130 ] || fail "station: exit $status, wanted 130: $(cat "$work/station.err")"
grep -qF '"event":"summary","exit":130,"completed":4,"failed":1' "$work/station.out" ||
  fail "station: no summary of 4 completed and 1 failed: $(tail -n 1 "$work/station.out")"

for n in 30 31 32 33; do
  wanted=1
  [ "$n" -ne 33 ] || wanted=2
  [ "$(events appeared "$n")" -eq "$wanted" ] || fail "COM$n appeared $(events appeared "$n") time(s), wanted $wanted"
  downloads=$(grep -c '^unit 0:' "$work/com$n.sim.err" || true)
  [ "$downloads" -eq "$wanted" ] || fail "COM$n: the devices there were sent $downloads download(s), wanted $wanted"
  cmp -s "$image" "$work/saved-$n.bin" || fail "COM$n: the saved image differs from the file"
done
[ ! -f "$work/saved-33.bin.1" ] || fail "COM33: the refusing device saved an image"

# A started record and an end per attempt, each whole, chained, with the
# image's SHA-256.
sha=$(sha256sum "$image" | cut -d ' ' -f 1)
records=$(wc -l < "$log")
started=$(grep -c '"outcome":"started"' "$log" || true)
[ "$records" -eq 10 ] && [ "$started" -eq 5 ] ||
  fail "log: $records record(s), $started started, wanted 10 and 5: $(cat "$log")"
whole=$(grep -c "^{\"start\":\"[^\"]*\",.*\"sha256\":\"$sha\",.*\"version\":\"[^\"]*\",\"unit\":[0-9]*,\"bytes\":[0-9]*,\"started\":[0-9]*,\"seq\":[0-9]*,\"prev\":\"[0-9a-f]\{64\}\"}\$" "$log" || true)
[ "$whole" -eq "$records" ] || fail "log: $whole of $records record(s) whole with the image's SHA-256: $(cat "$log")"
for record in 30:completed 31:completed 32:completed 33:refused 33:completed; do
  grep -q "\"port\":\"COM${record%:*}\",.*\"outcome\":\"${record#*:}\"" "$log" ||
    fail "log: no record of $record: $(cat "$log")"
done

e2e_end
