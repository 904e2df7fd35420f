# Devices coming and going as USB adapters do on Windows, for the end-to-end
# scripts run by scripts/test-windows: a device appears when its port is
# linked under the prefix's dosdevices and its value enters the serial-port
# map (HKLM\HARDWARE\DEVICEMAP\SERIALCOMM, which the station's port listing
# reads), and goes when the value leaves the map and the device is gone.
# Sourced; the script provides $work, $sim, $pids and die.

map='HKLM\HARDWARE\DEVICEMAP\SERIALCOMM'
# plug N OPTION... -- a serving tovan-sim appears as COM$N, saving each image
# it completes to $work/saved-N.bin (the one before kept as saved-N.bin.1)
# and telling its units in $work/comN.sim.err.
plug() {
  n=$1; shift
  link=$WINEPREFIX/dosdevices/com$n
  [ ! -f "$work/saved-$n.bin" ] || mv "$work/saved-$n.bin" "$work/saved-$n.bin.1"
  "$sim" --serve --link "$link" --save "$work/saved-$n.bin" "$@" > /dev/null 2>> "$work/com$n.sim.err" &
  pids="$pids $!"
  eval "sim_$n=\$!"
  k=0
  while [ ! -c "$link" ] && [ $k -lt 200 ]; do sleep 0.05; k=$((k + 1)); done
  [ -c "$link" ] || die "the link of COM$n did not appear"
  wine reg add "$map" /v "\\Device\\TovanSim$n" /t REG_SZ /d "COM$n" /f > /dev/null ||
    die "COM$n could not enter the serial-port map"
}
# unplug N -- COM$N leaves the map, then its device goes.
unplug() {
  wine reg delete "$map" /v "\\Device\\TovanSim$1" /f > /dev/null || die "COM$1 could not leave the serial-port map"
  eval "kill \$sim_$1"
  rm -f "$WINEPREFIX/dosdevices/com$1"
}
