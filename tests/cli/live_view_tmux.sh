#!/bin/sh
# tovan-cli station's live view in a real terminal, a tmux pane of 10 rows
# with 12 slots: three busy devices (simulators on pseudo-terminals, paced so
# that block 1 takes a minute) and nine ports with no device. The scrollback
# holds the view once, not a copy for every redraw, and the busy slots are on
# the screen. Made smaller and narrower, the pane is drawn again to fit.
#
# usage: live_view_tmux.sh TOVAN_CLI TOVAN_SIM
set -u
cli=$1
sim=$2
work=$(mktemp -d)
sock=$work/tmux.sock
pids=""
cleanup() {
  tmux -S "$sock" kill-server 2>/dev/null
  for pid in $pids; do kill "$pid" 2>/dev/null; done
  wait
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pane() { tmux -S "$sock" "$@"; }
# The screen, or with -S - the scrollback and the screen.
screen() { pane capture-pane -p -t live "$@"; }
# waits_for WHAT TEST -- polls TEST (a shell function) for 60 s at most.
waits_for() {
  until=$(($(date +%s) + 60))
  while ! "$2" && [ "$(date +%s)" -lt "$until" ]; do sleep 0.1; done
  "$2" || fail "$1 never came; the screen shows:
$(screen)"
}

head -c 150000 /dev/urandom > "$work/image.bin"
busy=""
for n in 1 2 3; do
  "$sim" --baud 9600 > "$work/sim-$n.out" 2> "$work/sim-$n.err" &
  pids="$pids $!"
  i=0
  while [ ! -s "$work/sim-$n.out" ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i + 1)); done
  busy="$busy $(head -n 1 "$work/sim-$n.out")"
done
args=""
for port in $busy; do args="$args --port $port"; done
for n in 1 2 3 4 5 6 7 8 9; do args="$args --port $work/absent-$n"; done

pane -f /dev/null new-session -d -s live -x 100 -y 10 \
  "$cli station --image $work/image.bin $args; echo exit \$?; sleep 600"

# The three busy lines, the idle ones counted, the tally: each once.
each_once() {
  all=$(screen -S -)
  for port in $busy; do
    [ "$(printf '%s\n' "$all" | grep -c "^$port \([[]\|opening\)")" = 1 ] || return 1
  done
  [ "$(printf '%s\n' "$all" | grep -c "^9 idle: ")" = 1 ] && [ "$(printf '%s\n' "$all" | grep -c "^tally: ")" = 1 ]
}
waits_for "the view" each_once
all=$(screen -S -)
[ "$(printf '%s\n' "$all" | grep -c "waiting for a device")" = 0 ] ||
  fail "the idle slots have lines of their own: $all"
visible=$(screen)
for port in $busy; do
  printf '%s\n' "$visible" | grep -q "^$port \([[]\|opening\)" || fail "$port's line is not on the screen: $visible"
done

# Smaller and narrower: the view is drawn again at the bottom of the screen,
# no row wider than the pane, the cursor's row below the tally.
pane resize-window -t live -x 60 -y 7
# The screen's last rows in order: the three busy, the idle, the tally.
fits() {
  rows=$(screen | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}')
  [ "$(printf '%s\n' "$rows" | tail -n 5 | head -n 3 | grep -c "^/.* \([[]\|opening\)")" = 3 ] &&
    printf '%s\n' "$rows" | tail -n 2 | head -n 1 | grep -q "^9 idle: " &&
    printf '%s\n' "$rows" | tail -n 1 | grep -q "^tally: " &&
    [ "$(printf '%s\n' "$rows" | grep -c "^tally: ")" = 1 ] &&
    [ "$(pane display -p -t live '#{cursor_y}')" = "$(printf '%s\n' "$rows" | wc -l)" ]
}
waits_for "the view fitted to 60 by 7" fits
screen | while IFS= read -r row; do
  [ ${#row} -lt 60 ] || fail "a row as wide as the pane: $row"
done

[ "$failures" -eq 0 ] || exit 1
echo "live view in tmux: ok"
