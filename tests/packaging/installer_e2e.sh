#!/bin/sh
# The per-user installer under Wine, as a user without administrator rights
# runs it:
#   1. a silent install (/S): the three programs and the two read-me files in
#      the user's own programs folder, the Start-menu entries for Tovan.exe
#      and TovanStation.exe, the uninstall entry for this user;
#   2. the installed Tovan.exe, started from another folder and closed by
#      Esc after its port prompt, writes Tovan.ini beside itself;
#   3. the silent uninstall that the uninstall entry names: the programs,
#      the shortcuts and the entry gone, Tovan.ini and its folder kept.
#
# usage: installer_e2e.sh INSTALLER BUILD
# Run by scripts/test-windows inside its Wine stage once nothing else uses the
# screen: WINEPREFIX and DISPLAY name a prefix drawing on an X server; BUILD
# is the Windows build folder the installer was made from. Needs xdotool.
set -eu
installer=$1
build=$2
root=$(cd "$(dirname "$0")/../.." && pwd)

e2e_name="installer e2e"
# work, pids, fail, die, e2e_end.
. "$(dirname "$0")/../support/e2e_run.sh"
# caption, await_window, await_gone, keys_to.
. "$(dirname "$0")/../support/x_windows.sh"
# The shortcuts the installer makes stay in the prefix: Wine does not mirror
# them into this machine's menus.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-};winemenubuilder.exe=d"

# A folder of the Windows user, as the environment variable $1 names it.
user_folder() {
  wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'
}
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tovan'
# The uninstall entry's value $1, as REG_SZ text; fails when there is none.
entry() {
  wine reg query "$uninstall_key" /v "$1" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$1 *REG_SZ *//p" | grep .
}

win_dir="$(user_folder LOCALAPPDATA)\\Programs\\Tovan"
dir=$(winepath -u "$win_dir")
menu=$(winepath -u "$(user_folder APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\Tovan")
files="Tovan.exe TovanStation.exe tovan-cli.exe readme-ja.txt readme-en.txt"

# 1. The silent install: the installer ends once everything is in place.
status=0
timeout 120 wine "$(winepath -w "$installer")" /S > "$work/install.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || die "the silent install ended with $status: $(tail -n 5 "$work/install.log")"
for f in $files uninstall.exe; do
  [ -f "$dir/$f" ] || fail "not installed: $f"
done
cmp -s "$dir/Tovan.exe" "$build/ui/Tovan.exe" || fail "the installed Tovan.exe is not the one built"
cmp -s "$dir/readme-ja.txt" "$build/packaging/windows/readme-ja.txt" || fail "the installed readme-ja.txt differs"
for program in Tovan TovanStation; do
  [ -f "$menu/$program.lnk" ] || { fail "no Start-menu entry $program.lnk"; continue; }
  grep -aqF "$win_dir\\$program.exe" "$menu/$program.lnk" || fail "$program.lnk does not start $win_dir\\$program.exe"
done
version=$(sed -n 's/^project(Tovan VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ "$(entry DisplayVersion || true)" = "$version" ] || fail "the uninstall entry's version is not $version"
[ "$(entry InstallLocation || true)" = "$win_dir" ] || fail "the uninstall entry's folder is not $win_dir"
quiet=$(entry QuietUninstallString) || die "no uninstall entry with a silent uninstall"
[ "$quiet" = "\"$win_dir\\uninstall.exe\" /S" ] || fail "the silent uninstall is $quiet"

# 2. The installed program keeps its settings beside itself.
(cd "$work" && exec wine "$win_dir\\Tovan.exe") > "$work/tovan.log" 2>&1 &
tovan_pid=$!
pids="$pids $tovan_pid"
box=$(await_window Tovan 60) || die "the installed Tovan.exe showed no port prompt"
keys_to "$box" Return
await_gone Tovan 10 || die "the port prompt did not close on Enter"
main=$(await_window "$(caption kMainCaption)" 10) || die "the installed Tovan.exe showed no main window"
keys_to "$main" Escape
n=0
while kill -0 "$tovan_pid" 2>/dev/null && [ $n -lt 300 ]; do sleep 0.1; n=$((n + 1)); done
! kill -0 "$tovan_pid" 2>/dev/null || die "the installed Tovan.exe did not end"
grep -q '^X=' "$dir/Tovan.ini" 2>/dev/null || die "no position in Tovan.ini beside the installed Tovan.exe"
cp "$dir/Tovan.ini" "$work/kept.ini"

# 3. The silent uninstall as the entry names it (checked above). The uninstaller runs as a
# copy of itself and returns at once; its last step removes the uninstall
# entry, so the wait is for that.
status=0
wine "$win_dir\\uninstall.exe" /S > "$work/uninstall.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the silent uninstall ended with $status: $(tail -n 5 "$work/uninstall.log")"
n=0
while wine reg query "$uninstall_key" > /dev/null 2>&1 && [ $n -lt 120 ]; do sleep 0.5; n=$((n + 1)); done
! wine reg query "$uninstall_key" > /dev/null 2>&1 || die "the uninstall entry is still there after 60 s"
for f in $files uninstall.exe; do
  [ ! -e "$dir/$f" ] || fail "left after the uninstall: $f"
done
[ ! -e "$menu" ] || fail "the Start-menu folder is left: $(ls "$menu")"
cmp -s "$dir/Tovan.ini" "$work/kept.ini" || fail "the uninstall did not keep Tovan.ini as it was"
[ "$(ls -A "$dir")" = Tovan.ini ] || fail "the folder holds more than Tovan.ini: $(ls -A "$dir")"
e2e_end
