# The windows of a program under Wine as the X server shows them, found by
# caption, and keys to them, for the end-to-end scripts run by
# scripts/test-windows. Sourced; the script provides root (the source tree)
# and die.

# A caption from res/texts.h or res/station_texts.h, by its constant's name.
caption() {
  sed -n "s/^inline constexpr char $1\[\] = \"\(.*\)\";$/\1/p" "$root/res/texts.h" "$root/res/station_texts.h"
}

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
# Waits until the window $1 has the keyboard: Wine gives the X focus to the
# window it activates, after which keys reach its focused control. With no
# window manager nothing hands the focus back when another window has taken
# it meanwhile: after 5 s the window is given it, as a click on it would.
await_focus() {
  n=0
  while [ "$(xdotool getwindowfocus 2>/dev/null)" != "$1" ] && [ $n -lt 100 ]; do
    [ $n -ne 50 ] || xdotool windowfocus "$1" 2>/dev/null || true
    sleep 0.1; n=$((n + 1))
  done
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] ||
    die "the window $1 (\"$(xdotool getwindowname "$1" 2>/dev/null)\") did not get the keyboard; it is with \"$(xdotool getwindowfocus getwindowname 2>/dev/null)\""
}
# Keys to the window $1, once it has the keyboard.
keys_to() {
  w=$1; shift
  await_focus "$w"
  xdotool key --delay 60 "$@"
}
type_to() {
  await_focus "$1"
  xdotool type --delay 40 "$2"
}
