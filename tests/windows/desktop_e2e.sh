#!/bin/sh
# Tovan.exe under Wine on a real X server (Xvfb, Wine's X11 driver), driven
# from outside by the keyboard as a person would (xdotool), against tovan-sim
# behind COM10 of Wine's port table:
#   1. first start without a settings file: the port prompt, then Esc; the
#      position is saved, and the next start puts the window back there;
#   2. a file chosen by its typed Japanese name, the port typed as "COM10",
#      Start: the progress window, the completion box, the saved image equal
#      to the file, Esc, and the choices stored in Tovan.ini.
# Every window is looked for by its caption exactly as the templates give it
# (res/texts.h), as the window system sees it.
#
# usage: desktop_e2e.sh TOVAN_EXE TOVAN_SIM
# Needs: wine, Xvfb, xdotool, a ja_JP.UTF-8 locale (scripts/test-windows
# makes one and exports LOCPATH and LC_ALL), fonts-ipafont-gothic.
set -eu
tovan_exe=$1
sim=$2
root=$(cd "$(dirname "$0")/../.." && pwd)

work=$(mktemp -d)
pids=""
cleanup() {
  for p in $pids; do kill "$p" 2>/dev/null || true; done
  WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

failures=0
fail() { printf 'desktop e2e: FAIL: %s\n' "$*"; failures=$((failures + 1)); }
die() { printf 'desktop e2e: FAIL: %s\n' "$*"; exit 1; }

# A caption from res/texts.h, by its constant's name.
caption() {
  sed -n "s/^inline constexpr char $1\[\] = \"\(.*\)\";$/\1/p" "$root/res/texts.h"
}

# The X server, and a Wine prefix that draws on it, with the dialog font
# mapped to IPA P Gothic and COM10 in the port table.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
pids="$pids $!"
n=0
while [ ! -s "$work/display" ] && [ $n -lt 100 ]; do sleep 0.1; n=$((n + 1)); done
[ -s "$work/display" ] || die "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(cat "$work/display")"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir "$WINEPREFIX" "$work/ports" "$work/app"
{
  printf 'Windows Registry Editor Version 5.00\r\n\r\n'
  printf '[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\r\n"COM10"="%s/com10"\r\n\r\n' "$work/ports"
  printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]\r\n'
  printf '"ＭＳ Ｐゴシック"="IPAPGothic"\r\n'
} | iconv -f UTF-8 -t UTF-16LE > "$work/setup.body"
{ printf '\377\376'; cat "$work/setup.body"; } > "$work/setup.reg"
if ! { wineboot --init &&
       wine reg import "$(winepath -w "$work/setup.reg")" &&
       wineserver -k && wineserver -w && wineserver -p; } > "$work/wineboot.log" 2>&1; then
  die "Wine did not start: $(cat "$work/wineboot.log")"
fi

# The window whose caption is exactly $1, once it shows (at most $2 seconds).
await_window() {
  wanted=$1; limit=$(( $2 * 10 )); n=0
  while [ $n -lt "$limit" ]; do
    for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
      if [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$wanted" ]; then
        echo "$w"
        return 0
      fi
    done
    sleep 0.1; n=$((n + 1))
  done
  return 1
}
# Waits until no window has the caption $1 (at most $2 seconds).
await_gone() {
  n=0
  while [ $n -lt $(( $2 * 10 )) ]; do
    gone=1
    for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
      [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$1" ] && gone=0
    done
    [ $gone -eq 1 ] && return 0
    sleep 0.1; n=$((n + 1))
  done
  return 1
}
# Keys to the window $1, once it has the focus.
keys_to() {
  w=$1; shift
  xdotool windowfocus --sync "$w" 2>/dev/null || true
  xdotool key --delay 60 "$@"
}
type_to() {
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  xdotool type --delay 40 "$2"
}
setting() {
  iconv -f CP932 -t UTF-8 "$work/app/Tovan.ini" 2>/dev/null | tr -d '\r' | sed -n "s/^$1=//p"
}
start_tovan() {
  (cd "$work/app" && exec wine Tovan.exe) > "$work/tovan.log" 2>&1 &
  tovan_pid=$!
  pids="$pids $tovan_pid"
}
await_exit() {
  n=0
  while kill -0 "$tovan_pid" 2>/dev/null && [ $n -lt 300 ]; do sleep 0.1; n=$((n + 1)); done
  ! kill -0 "$tovan_pid" 2>/dev/null || die "Tovan.exe did not end"
}

main_caption=$(caption kMainCaption)
cp "$tovan_exe" "$work/app/Tovan.exe"

# 1. First start: no Tovan.ini, so the program asks for a port.
start_tovan
# The prompt comes while the main window initialises, before it shows.
box=$(await_window Tovan 60) || die "no port prompt captioned \"Tovan\""
keys_to "$box" Return
await_gone Tovan 10 || die "the port prompt did not close on Enter"
main=$(await_window "$main_caption" 10) || die "no main window captioned \"$main_caption\""
xdotool windowmove --sync "$main" 240 180
placed=$(xdotool getwindowgeometry "$main" | sed -n 's/ *Position: \([0-9]*,[0-9]*\).*/\1/p')
keys_to "$main" Escape
await_exit
[ -n "$(setting X)" ] && [ -n "$(setting Y)" ] || fail "Esc did not save the position: $(cat "$work/app/Tovan.ini" 2>/dev/null)"

# 2. Again, with the device behind COM10; a file with a Japanese name.
"$sim" --link "$work/ports/com10" --save "$work/saved.bin" > "$work/sim.out" 2> "$work/sim.err" &
pids="$pids $!"
n=0
while [ ! -c "$work/ports/com10" ] && [ $n -lt 100 ]; do sleep 0.1; n=$((n + 1)); done
image_name="ファーム更新"
head -c 70000 /dev/urandom > "$work/app/$image_name.bin"

start_tovan
box=$(await_window Tovan 60) || die "second start: no port prompt"
keys_to "$box" Return
await_gone Tovan 10 || die "second start: the port prompt did not close"
main=$(await_window "$main_caption" 10) || die "second start: no main window"
again=$(xdotool getwindowgeometry "$main" | sed -n 's/ *Position: \([0-9]*,[0-9]*\).*/\1/p')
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
type_to "$port" COM10
keys_to "$port" Return
await_gone "$(caption kPortDialogCaption)" 10 || die "the port dialog did not close"

# From the port button, Tab wraps to the file button, then Start.
keys_to "$main" Tab Tab space
await_window "$(caption kProgressCaption)" 15 > /dev/null || fail "no progress window captioned \"$(caption kProgressCaption)\""
done_box=$(await_window "$(caption kCompletionCaption)" 120) || die "no completion box; the device said: $(cat "$work/sim.err")"
cmp -s "$work/app/$image_name.bin" "$work/saved.bin" || fail "the saved image differs from the file"
keys_to "$done_box" Return
await_gone "$(caption kCompletionCaption)" 10 || fail "the completion box did not close on Enter"

keys_to "$main" Escape
await_exit
[ "$(setting COM)" = COM10 ] || fail "COM not stored: $(setting COM)"
case "$(setting FileName)" in
  *"$image_name.bin") ;;
  *) fail "FileName not stored: $(setting FileName)" ;;
esac

[ "$failures" -eq 0 ] || exit 1
echo "desktop e2e: passed"
