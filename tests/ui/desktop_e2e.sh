#!/bin/sh
# Tovan.exe under Wine on a real X server, driven from outside by the
# keyboard as a person would (xdotool), against tovan-sim behind a COM port
# of Wine's port table:
# The program sits in a folder with a Japanese name.
#   1. first start without a settings file: the port prompt, then Esc; the
#      position is saved, and the next start puts the window back there;
#   2. a file chosen by its typed name, the port typed by its COM
#      name, Start: the progress window, the completion box, the saved image
#      equal to the file; the about box from the system menu; Esc, and the
#      choices stored in Tovan.ini.
# Every window is looked for by its caption exactly as the templates give it
# (res/texts.h), as the window system sees it.
#
# usage: desktop_e2e.sh TOVAN_EXE TOVAN_SIM PORT_LINK COM_NAME
# Run by scripts/test-windows inside its Wine stage: WINEPREFIX and DISPLAY
# name a prefix drawing on an X server, where COM_NAME is linked to
# PORT_LINK; the ja_JP.UTF-8 locale is in effect. Needs xdotool.
set -eu
tovan_exe=$1
sim=$2
port_link=$3
com_name=$4
root=$(cd "$(dirname "$0")/../.." && pwd)

e2e_name="desktop e2e"
# work, pids, fail, die, e2e_end.
. "$(dirname "$0")/../support/e2e_run.sh"
# A failure that ends the run shows what Tovan.exe printed (Wine's messages
# among it), and the windows on the screen.
explain() {
  [ ! -s "$work/tovan.log" ] || { echo "Tovan.exe printed:"; tail -n 30 "$work/tovan.log"; }
  echo "windows shown:"
  for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    printf '  %s\n' "$(xdotool getwindowname "$w" 2>/dev/null)"
  done
}

# The program in a folder with a Japanese name: its settings file is created
# beside it.
app="$work/ツール"
mkdir "$app"

# caption, await_window, await_gone, keys_to, type_to: the program's windows
# as the X server shows them, and keys to them.
. "$(dirname "$0")/../support/x_windows.sh"

# How many windows show on the screen (a menu is one).
windows_shown() {
  xdotool search --onlyvisible --maxdepth 1 --class '' 2>/dev/null | wc -l
}
# Opens the main window's system menu by the keyboard and waits until it shows.
open_system_menu() {
  shown=$(windows_shown)
  keys_to "$main" alt+space
  n=0
  while [ "$(windows_shown)" -le "$shown" ] && [ $n -lt 50 ]; do sleep 0.1; n=$((n + 1)); done
}
# The window's top-left corner on the screen, "x,y".
position_of() {
  xdotool getwindowgeometry "$1" | sed -n 's/ *Position: \([0-9-]*,[0-9-]*\).*/\1/p'
}
setting() {
  iconv -f CP932 -t UTF-8 "$app/Tovan.ini" 2>/dev/null | tr -d '\r' | sed -n "s/^$1=//p"
}
start_tovan() {
  (cd "$app" && exec wine Tovan.exe) > "$work/tovan.log" 2>&1 &
  tovan_pid=$!
  pids="$pids $tovan_pid"
}
await_exit() {
  n=0
  while kill -0 "$tovan_pid" 2>/dev/null && [ $n -lt 300 ]; do sleep 0.1; n=$((n + 1)); done
  ! kill -0 "$tovan_pid" 2>/dev/null || die "Tovan.exe did not end"
}

main_caption=$(caption kMainCaption)
cp "$tovan_exe" "$app/Tovan.exe"

# 1. First start: no Tovan.ini, so the program asks for a port.
start_tovan
# The prompt comes while the main window initialises, before it shows.
box=$(await_window Tovan 60) || die "no port prompt captioned \"Tovan\""
keys_to "$box" Return
await_gone Tovan 10 || die "the port prompt did not close on Enter"
main=$(await_window "$main_caption" 10) || die "no main window captioned \"$main_caption\""
# Moved by the keyboard, as Windows offers it: the system menu's Move, arrows.
first=$(position_of "$main")
open_system_menu
keys_to "$main" m Right Right Right Right Right Down Down Down Return
placed=$(position_of "$main")
[ "$placed" != "$first" ] || fail "the window did not move from $first"
keys_to "$main" Escape
await_exit
[ "$(setting X),$(setting Y)" = "$placed" ] ||
  fail "Esc saved the position $(setting X),$(setting Y), not $placed"

# 2. Again, with the device behind the port. The file's name is typed in
# ASCII: xdotool types other characters by remapping a key for each, which
# the program may read before the remapping, so Japanese names are left to the
# in-process tests.
"$sim" --link "$port_link" --save "$work/saved.bin" > "$work/sim.out" 2> "$work/sim.err" &
pids="$pids $!"
n=0
while [ ! -c "$port_link" ] && [ $n -lt 100 ]; do sleep 0.1; n=$((n + 1)); done
[ -c "$port_link" ] || die "the simulator did not link $port_link"
image_name="update"
head -c 70000 /dev/urandom > "$app/$image_name.bin"

start_tovan
box=$(await_window Tovan 60) || die "second start: no port prompt"
keys_to "$box" Return
await_gone Tovan 10 || die "second start: the port prompt did not close"
main=$(await_window "$main_caption" 10) || die "second start: no main window"
again=$(position_of "$main")
[ "$again" = "$placed" ] || fail "the window came back at $again, not where it was left ($placed)"

# The focus starts on the file button: Space presses it.
keys_to "$main" space
files=$(await_window "開く" 15) || die "no file dialog"
type_to "$files" "$image_name"
keys_to "$files" Return
await_gone "開く" 10 || die "the file dialog did not take the typed name"

# From the file button, Tab passes Exit and Version to the port button.
keys_to "$main" Tab Tab Tab space
port=$(await_window "$(caption kPortDialogCaption)" 10) || die "no port dialog captioned \"$(caption kPortDialogCaption)\""
keys_to "$port" Tab Tab ctrl+a
type_to "$port" "$com_name"
keys_to "$port" Return
await_gone "$(caption kPortDialogCaption)" 10 || die "the port dialog did not close"

# From the port button, Tab wraps to the file button, then Start.
keys_to "$main" Tab Tab space
progress=$(await_window "$(caption kProgressCaption)" 15) || fail "no progress window captioned \"$(caption kProgressCaption)\""
done_box=$(await_window "$(caption kCompletionCaption)" 120) || die "no completion box; the device said: $(cat "$work/sim.err")"
cmp -s "$app/$image_name.bin" "$work/saved.bin" || fail "the saved image differs from the file"
keys_to "$done_box" Return
await_gone "$(caption kCompletionCaption)" 10 || fail "the completion box did not close on Enter"

# The about box from the system menu's last item, closed by Enter.
open_system_menu
keys_to "$main" Up Return
about=$(await_window "$(caption kAboutCaption)" 10) || die "no about box captioned \"$(caption kAboutCaption)\""
keys_to "$about" Return
await_gone "$(caption kAboutCaption)" 10 || fail "the about box did not close on Enter"

keys_to "$main" Escape
await_exit
[ "$(setting COM)" = "$com_name" ] || fail "COM not stored: $(setting COM)"
case "$(setting FileName)" in
  *"ツール\\$image_name.bin") ;;
  *) fail "FileName not stored: $(setting FileName)" ;;
esac

e2e_end
