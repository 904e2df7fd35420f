#!/bin/sh
# tovan-cli.exe in a console of its own, as a user's console window runs it,
# the console's code page set to 932 (Japanese Windows) first:
#   a send with the live view asked for: the code page and the console's mode
#   are as they were after the run, no escape character is left on the
#   screen, and the completion text reads exactly there;
#   a send whose console is closed mid-transfer (the close event as the
#   system delivers it): the program stops, writes the device's record and
#   ends within the time Windows gives it.
#
# usage: console_e2e.sh CONSOLE_RUN_EXE TOVAN_CLI_EXE TOVAN_SIM IMAGE
# Run by scripts/test-windows inside its Wine stage: WINEPREFIX names a prefix
# whose server runs, with no COM80 or COM81 of its own.
set -eu
console_run=$1
cli_exe=$2
sim=$3
image=$4

e2e_name="console e2e"
e2e_ports="80 81"
# work, pids, fail, die, e2e_end.
. "$(dirname "$0")/../support/e2e_run.sh"

# device N OPTION... -- a simulated device behind COMN.
device() {
  n=$1; shift
  link=$WINEPREFIX/dosdevices/com$n
  "$sim" --link "$link" "$@" > /dev/null 2> "$work/sim-$n.err" &
  pids="$pids $!"
  i=0
  while [ ! -c "$link" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
  [ -c "$link" ] || die "COM$n did not appear"
}
# in_console REPORT ARGUMENT... -- console_run with the code page 932.
in_console() {
  report=$1; shift
  timeout 120 wine "$console_run" 932 "$(winepath -w "$report")" "$@" || die "console_run failed"
  [ -s "$report" ] || die "console_run wrote no report"
}
# The report's line that starts with $2.
field() { sed -n "s/^$2 //p" "$1"; }

device 80 --save "$work/saved-80.bin"
# A device that stops reading after the start frame: the close comes while
# block 1's write waits, and the stop's grace cuts it.
device 81 --stall 0
win_image=$(winepath -w "$image")

sent=$work/sent.txt
in_console "$sent" "$(winepath -w "$cli_exe")" send --port COM80 "$win_image"
[ "$(field "$sent" exit)" = 0 ] || fail "send: $(cat "$sent")"
[ "$(field "$sent" 'code page')" = "932 932" ] || fail "the code page changed: $(field "$sent" 'code page')"
set -- $(field "$sent" mode)
[ "$1" = "$2" ] || fail "the console's mode changed from $1 to $2"
! grep -q "$(printf '\033')" "$sent" || fail "an escape character is left on the screen: $(cat "$sent")"
grep -qxF "COM80: ファイルの送信は完了しました。" "$sent" || fail "no completion text on the screen: $(cat "$sent")"
cmp -s "$image" "$work/saved-80.bin" || fail "the image saved on COM80 differs from the file"

closed=$work/closed.txt
log=$work/closed.jsonl
in_console "$closed" --close-after 3000 "$(winepath -w "$cli_exe")" send --log "$(winepath -w "$log")" --port COM81 \
  "$win_image"
# Windows ends the process once the handler returns (Wine lets main return).
status=$(field "$closed" exit)
[ "$status" = 129 ] || fail "closed: exit $status, wanted 129: $(cat "$closed")"
ms=$(field "$closed" 'close to end ms')
echo "$e2e_name: the console closed mid-transfer: the program ended after $ms ms"
[ "$ms" -lt 4500 ] || fail "closed: the program took $ms ms to end, past what Windows allows"
records=$(grep -c '"outcome":"interrupted"' "$log" || true)
[ "$records" = 1 ] || fail "closed: the log holds $records interrupted record(s): $(cat "$log" 2>/dev/null)"
grep -qF "interrupted after unit 0" "$closed" ||
  fail "closed: the screen does not say the download was interrupted: $(cat "$closed")"

e2e_end
