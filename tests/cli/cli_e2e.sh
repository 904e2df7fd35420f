#!/bin/sh
# tovan-cli against tovan-sim, both as built: exit statuses, messages on
# stderr, and the saved image against the file sent.
set -u
cli=$1
sim=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Starts the simulator with the given options; sets $port.
start_sim() {
  : > "$work/sim.out"
  "$sim" "$@" > "$work/sim.out" 2> "$work/sim.err" &
  sim_pid=$!
  n=0
  while [ ! -s "$work/sim.out" ] && [ $n -lt 100 ]; do sleep 0.05; n=$((n + 1)); done
  port=$(head -n 1 "$work/sim.out")
}

# expect NAME STATUS TEXT -- runs the cli with the rest, checks status and stderr.
expect() {
  name=$1; want=$2; text=$3; shift 4
  "$cli" "$@" > "$work/out" 2> "$work/err"
  got=$?
  [ "$got" -eq "$want" ] || fail "$name: exit $got, wanted $want: $(cat "$work/err")"
  if [ -n "$text" ] && ! grep -qF "$text" "$work/err"; then
    fail "$name: stderr lacks '$text': $(cat "$work/err")"
  fi
}

head -c 150000 /dev/urandom > "$work/image.bin"

start_sim --save "$work/saved.bin"
expect "complete" 0 "" -- send --port "$port" "$work/image.bin"
wait "$sim_pid" || fail "complete: simulator reported a failed download"
cmp -s "$work/image.bin" "$work/saved.bin" || fail "complete: saved image differs"
grep -qF "ファイルの送信は完了しました。" "$work/out" || fail "complete: no completion text"

start_sim --refuse 1:2
expect "refused" 6 "CRCｴﾗｰ" -- send --port "$port" "$work/image.bin"
wait "$sim_pid"

# The device drops the line a moment after the block has left the host.
start_sim --hangup 1:200
expect "hang-up" 8 "[ReadFile] Error Code = 5" -- send --port "$port" "$work/image.bin"
wait "$sim_pid"

start_sim --silent 0
expect "silent" 7 "応答ｴﾗｰ" -- send --port "$port" "$work/image.bin"
kill "$sim_pid" 2>/dev/null; wait "$sim_pid"

expect "no such port" 3 "Invalid Handle Value = 2 " -- send --port "$work/no-port" "$work/image.bin"
start_sim
expect "no such image" 4 "ﾌｧｲﾙを開くことができません" -- send --port "$port" "$work/missing.bin"
kill "$sim_pid" 2>/dev/null; wait "$sim_pid"
# A cable pulled mid-block: the paced device vanishes once block 1 is
# accepted, as block 2 (seconds long at this pace) goes out; the write fails
# with its code within the time-outs, never a hang.
start_sim --baud 115200
timeout 30 "$cli" send --port "$port" "$work/image.bin" > "$work/out" 2> "$work/err" &
cli_pid=$!
n=0
while ! grep -qF "block 1/" "$work/out" && [ $n -lt 600 ]; do sleep 0.05; n=$((n + 1)); done
grep -qF "block 1/" "$work/out" || fail "cable pulled: block 1 was never accepted: $(cat "$work/err")"
kill -9 "$sim_pid"; wait "$sim_pid" 2>/dev/null
wait "$cli_pid"
got=$?
[ "$got" -eq 5 ] || fail "cable pulled: exit $got, wanted 5: $(cat "$work/err")"
grep -qF "[WriteFile] Error Code = 5" "$work/err" || fail "cable pulled: stderr lacks the write failure: $(cat "$work/err")"
grep -qF "check the cable" "$work/err" || fail "cable pulled: no hint: $(cat "$work/err")"

expect "not a serial device" 3 "is not a serial device" -- send --port "$work/image.bin" "$work/image.bin"

# Its own terminal named as the port (run under script, which gives it a
# terminal of its own): refused with a hint that says so.
TOVAN_CLI=$cli IMAGE=$work/image.bin script -qec '"$TOVAN_CLI" send --port tty "$IMAGE"' /dev/null \
  > "$work/own" 2>&1 < /dev/null
got=$?
[ "$got" -eq 3 ] || fail "own terminal: exit $got, wanted 3: $(cat "$work/own")"
grep -qF "tty is this program's own terminal" "$work/own" || fail "own terminal: no hint: $(cat "$work/own")"

# info: the layout of a 1 MiB image, and the 2 GiB limit.
head -c 1048576 /dev/zero > "$work/1MiB.bin"
expect "info" 0 "" -- info "$work/1MiB.bin"
grep -qF "start frame         51 22 00 10 10 02 00 00" "$work/out" || fail "info: start frame: $(cat "$work/out")"
grep -qF "settling time       30 s" "$work/out" || fail "info: settling time: $(cat "$work/out")"
grep -qF "sha-256             $(sha256sum "$work/1MiB.bin" | cut -d' ' -f1)" "$work/out" || fail "info: sha-256: $(cat "$work/out")"
truncate -s 2147483648 "$work/2GiB.bin"
expect "info too large" 4 "2GB (2147483648ﾊﾞｲﾄ) 未満" -- info "$work/2GiB.bin"

expect "no arguments" 2 "usage:" --
expect "no image" 2 "no image given" -- send --port COM1
"$cli" --version | grep -qx "tovan-cli [0-9][0-9.]*" || fail "version: $("$cli" --version 2>&1)"
"$sim" --version | grep -qx "tovan-sim [0-9][0-9.]*" || fail "simulator version: $("$sim" --version 2>&1)"

[ "$failures" -eq 0 ] && echo "all cli cases passed"
exit "$failures"
