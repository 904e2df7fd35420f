#!/bin/busybox sh
# The serial lab's init: runs inside the virtual machine as process 1 and
# checks tovan-cli and tovan-sim on the kernel's real serial drivers:
#   - a USB ACM gadget (usb_f_acm on dummy_hcd): /dev/ttyACM0 on the host
#     side (the cdc_acm driver), /dev/ttyGS0 on the device side, where
#     tovan-sim plays the device;
#   - two 16550 ports of the 8250 driver (ttyS1, ttyS2), joined by QEMU.
# Prints one PASS or FAIL line per check, then "lab: done, failed=N", and
# powers the machine off. Every wait has a limit: nothing here can hang.
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mount -t debugfs debugfs /sys/kernel/debug
# Kernel messages stay off the console, so the check lines come out whole.
dmesg -n 1
failed=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
now() { cut -d' ' -f1 /proc/uptime; }
part_start=$(now)
part_done() {
  t=$(now)
  awk -v a="$part_start" -v b="$t" -v n="$1" 'BEGIN { printf "lab: %s took %.1f s\n", n, b - a }'
  part_start=$t
}
show() { sed 's/^/  | /' "$@"; }
# wait_until SECONDS COMMAND... -- runs COMMAND every 50 ms until it succeeds.
# Its counters have names of their own: a shell function shares the caller's.
wait_until() {
  wait_limit=$(($1 * 20)); shift
  wait_tries=0
  until "$@"; do
    wait_tries=$((wait_tries + 1))
    [ "$wait_tries" -lt "$wait_limit" ] || return 1
    sleep 0.05
  done
}
# count FILE EVENT -- how many JSON lines of FILE are that event.
count() { grep -c "\"event\":\"$2\"" "$1" 2>/dev/null || true; }
has_count() { [ "$(count "$1" "$2")" -ge "$3" ]; }
# exited PID -- the process has ended (a zombie counts: its status is waiting).
exited() { ! [ -d "/proc/$1" ] || grep -q '^State:.*Z' "/proc/$1/status" 2>/dev/null; }
# image NAME LENGTH -- random bytes.
image() { head -c "$2" /dev/urandom >"/tmp/$1"; }
same() { cmp -s "$1" "$2"; }
# A line of its own: the firmware leaves its last line open on the console.
echo
echo "lab: kernel $(uname -r) up after $(now) s"

# The USB gadget. Its strings can change only while it is unplugged.
g=/sys/kernel/config/usb_gadget/tovan
udc=
plug() { echo "$udc" >"$g/UDC"; }
unplug() { echo "" >"$g/UDC"; }
name_device() { echo "$1" >"$g/strings/0x409/serialnumber"; }
acm_gone() { ! [ -e /dev/ttyACM0 ]; }
acm_here() { [ -e /dev/ttyACM0 ]; }
for m in $(cat /lib/modules/load); do insmod "/lib/modules/$m" || fail "insmod $m"; done
mount -t configfs configfs /sys/kernel/config
mkdir "$g" "$g/strings/0x409" "$g/configs/c.1" "$g/configs/c.1/strings/0x409" "$g/functions/acm.GS0"
echo 0x1d6b >"$g/idVendor"
echo 0x0104 >"$g/idProduct"
name_device TOVANLAB1
echo "Tovan Lab" >"$g/strings/0x409/manufacturer"
echo "Tovan Lab ACM" >"$g/strings/0x409/product"
echo ACM >"$g/configs/c.1/strings/0x409/configuration"
ln -s "$g/functions/acm.GS0" "$g/configs/c.1/"
udc=$(ls /sys/class/udc | head -n 1)
plug
if wait_until 30 acm_here && [ -e /dev/ttyGS0 ]; then
  pass "gadget plugged in: /dev/ttyACM0 (host side), /dev/ttyGS0 (device side)"
else
  fail "gadget plugged in: no /dev/ttyACM0 or /dev/ttyGS0 after 30 s"
fi
part_done "modules and gadget"

# The listing names the gadget's identity.
tovan-cli ports >/tmp/ports.out 2>&1
show /tmp/ports.out
if grep -q '^/dev/ttyACM0' /tmp/ports.out && grep -q 'usb 1d6b:0104' /tmp/ports.out \
   && grep -q 'serial TOVANLAB1' /tmp/ports.out; then
  pass "ports lists /dev/ttyACM0 as usb 1d6b:0104 serial TOVANLAB1"
else
  fail "ports does not list /dev/ttyACM0 as usb 1d6b:0104 serial TOVANLAB1"
fi
tovan-cli ports --json 2>&1 | grep '"/dev/ttyACM0"' >/tmp/ports.json
show /tmp/ports.json
if grep -q '"vid": *"1d6b"' /tmp/ports.json && grep -q '"pid": *"0104"' /tmp/ports.json \
   && grep -q '"serial": *"TOVANLAB1"' /tmp/ports.json; then
  pass "ports --json names /dev/ttyACM0's vid 1d6b, pid 0104, serial TOVANLAB1"
else
  fail "ports --json does not name /dev/ttyACM0's vid 1d6b, pid 0104, serial TOVANLAB1"
fi
part_done "listing"

# The modem lines on the USB wire: the wValue of the last CDC
# SET_CONTROL_LINE_STATE request (bmRequestType 21, bRequest 22) usbmon saw;
# bit 0 is DTR, bit 1 RTS.
cat /sys/kernel/debug/usb/usbmon/0u >/tmp/usbmon &
usbmon=$!
sleep 0.2
wire_lines() { awk '$5 == "s" && $6 == "21" && $7 == "22" { v = $8 } END { print v }' /tmp/usbmon; }
wire_raised() { awk '$5 == "s" && $6 == "21" && $7 == "22" && $8 == "0003" { n++ } END { print n + 0 }' /tmp/usbmon; }
# The check can fail: a close that leaves the lines up (no HUPCL) shows as
# 0003 on the wire. The port is left so, as another program may leave it:
# tovan-cli must drop the lines itself.
stty -F /dev/ttyACM0 -hupcl
sleep 0.3
if [ "$(wire_lines)" = 0003 ]; then
  pass "the wire check sees DTR and RTS left up by a close without HUPCL (0003)"
else
  fail "the wire check does not see the lines left up by a close without HUPCL: '$(wire_lines)'"
fi
raised_before=$(wire_raised)

# A send by USB identity, to tovan-sim on the gadget's device side; while it
# runs, the listing names tovan-cli as the port's holder.
image selector.bin 204800
tovan-sim --port /dev/ttyGS0 --save /tmp/selector.saved >/tmp/sim.out 2>&1 &
sim=$!
wait_until 10 grep -q ttyGS0 /tmp/sim.out || fail "tovan-sim --port /dev/ttyGS0 did not start: $(cat /tmp/sim.out)"
timeout 120 tovan-cli send --port usb:1d6b:0104:TOVANLAB1 /tmp/selector.bin >/tmp/send.out 2>&1 &
sender=$!
held() { tovan-cli ports >/tmp/held.out 2>&1; grep -q "held by pid $sender (tovan-cli)" /tmp/held.out; }
if wait_until 30 held; then
  pass "ports names the holder while the send runs: held by pid $sender (tovan-cli)"
else
  fail "ports does not name tovan-cli (pid $sender) as the holder during the send"
  show /tmp/held.out
fi
wait "$sender" && status=0 || status=$?
wait "$sim" || true
tail -n 3 /tmp/send.out | show
if [ "$status" = 0 ] && same /tmp/selector.bin /tmp/selector.saved; then
  pass "send --port usb:1d6b:0104:TOVANLAB1 delivered 200 KiB byte for byte"
else
  fail "send by selector: exit $status, image saved equal: $(same /tmp/selector.bin /tmp/selector.saved && echo yes || echo no)"
fi
sleep 0.3
echo "  | SET_CONTROL_LINE_STATE during the send: $(($(wire_raised) - raised_before)) times 0003; last $(wire_lines)"
if [ "$(wire_raised)" -gt "$raised_before" ] && [ "$(wire_lines)" = 0000 ]; then
  pass "on the USB wire DTR and RTS go up at open (0003) and drop at close (0000)"
else
  fail "on the USB wire: raised $(($(wire_raised) - raised_before)) times, last state '$(wire_lines)', wanted 0000"
fi
if stty -F /dev/ttyACM0 -a | grep -q -- '-hupcl'; then
  pass "the port's settings are put back as found (-hupcl kept)"
else
  fail "the port's settings are not as found: $(stty -F /dev/ttyACM0 -a | tr '\n' ' ')"
fi
stty -F /dev/ttyACM0 hupcl
kill "$usbmon"
part_done "send by selector over cdc_acm"

# The reply window starts when the block has left the host: the device's line
# is paced at 57,600 baud, so one 65,792-byte block takes 11.4 s to cross it,
# longer than the 9 s the host waits for a reply. The driver takes the block
# at once; only a write that waits for it to leave gets the reply in time.
image paced.bin 65536
tovan-sim --port /dev/ttyGS0 --baud 57600 --save /tmp/paced.saved >/tmp/sim.out 2>&1 &
sim=$!
wait_until 10 grep -q ttyGS0 /tmp/sim.out || fail "tovan-sim --baud 57600 did not start"
timeout 120 tovan-cli send --json --trace --port /dev/ttyACM0 /tmp/paced.bin >/tmp/paced.json 2>&1 && status=0 || status=$?
wait "$sim" || true
# The times of the block's write (returned), its first read, and its reply.
awk -F'[,:]' '
  function field(name,   i) { for (i = 1; i < NF; i++) if ($i == "\"" name "\"") return $(i + 1); return "" }
  /"event":"write"/ && field("unit") == 0 { t0 = field("time") }
  /"event":"write"/ && field("unit") == 1 { t1 = field("time") }
  /"event":"read"/ && t1 != "" && reply == "" { reads++; if (field("delivered") > 0) reply = field("time") }
  END { printf "  | block written %.1f s after the start frame; reply %.1f s later, at read %d\n", t1 - t0, reply - t1, reads }
' /tmp/paced.json
if [ "$status" = 0 ] && same /tmp/paced.bin /tmp/paced.saved; then
  pass "a block to a device on a 57,600-baud line gets its reply (the write waits for the block to leave)"
else
  fail "paced send: exit $status, image saved equal: $(same /tmp/paced.bin /tmp/paced.saved && echo yes || echo no)"
  tail -n 3 /tmp/paced.json | show
fi
part_done "send at 57,600 baud over cdc_acm"

# Station: three devices plugged in one after the other (each with its own
# serial number), one left plugged in after its download, one pulled out in
# the middle of a block, then Ctrl-C.
unplug
wait_until 10 acm_gone || fail "gadget unplugged: /dev/ttyACM0 still there"
image station.bin 70000
tovan-cli station --image /tmp/station.bin --match usb:1d6b:0104 --log /tmp/station.jsonl --json \
  >/tmp/station.out 2>/tmp/station.err &
station=$!
for n in 1 2 3; do
  name_device "TOVANLAB$n"
  tovan-sim --port /dev/ttyGS0 --save "/tmp/station-$n.saved" >/tmp/sim.out 2>&1 &
  sim=$!
  wait_until 10 grep -q ttyGS0 /tmp/sim.out || fail "station device $n: tovan-sim did not start"
  plug
  if wait_until 90 has_count /tmp/station.out done "$n"; then
    if same /tmp/station.bin "/tmp/station-$n.saved"; then
      pass "station: device TOVANLAB$n sent the image byte for byte"
    else
      fail "station: device TOVANLAB$n's saved image differs"
    fi
  else
    fail "station: no outcome for device TOVANLAB$n within 90 s"
  fi
  wait_until 10 exited "$sim" || kill "$sim"
  wait "$sim" || true
  if [ "$n" = 1 ]; then
    # Six looks of the station with the device still in the fixture.
    sleep 3
    if [ "$(count /tmp/station.out start)" = 1 ]; then
      pass "station: a device left plugged in is not sent the image twice"
    else
      fail "station: a device left plugged in was sent the image again"
    fi
  fi
  unplug
  wait_until 10 has_count /tmp/station.out removed "$n" || fail "station: device TOVANLAB$n's removal not seen"
done
# Pulled out in the middle of block 1, when the device has read 30,000 of its
# bytes: the trigger is the bytes the device has read, not the time.
name_device TOVANLAB4
tovan-sim --port /dev/ttyGS0 --baud 115200 >/tmp/sim.out 2>&1 &
sim=$!
wait_until 10 grep -q ttyGS0 /tmp/sim.out || fail "station device 4: tovan-sim did not start"
device_read() { awk '/^rchar:/ { print $2 }' "/proc/$sim/io" 2>/dev/null || echo 0; }
read_past() { [ "$(device_read)" -ge "$1" ]; }
# Counted from here: the program's own start-up reads are not the line's.
base=$(device_read)
plug
wait_until 60 read_past $((base + 30000)) || fail "station device 4: the device read nothing"
unplug
pulled=$(now)
if wait_until 10 has_count /tmp/station.out done 4; then
  awk -v a="$pulled" -v b="$(now)" 'BEGIN { printf "  | outcome %.1f s after the pull\n", b - a }'
  grep '"event":"done"' /tmp/station.out | tail -n 1 | show
  if tail -n 1 /tmp/station.jsonl | grep -q '"outcome":"\(start-write-failed\|block-write-failed\|read-failed\)"' &&
     tail -n 1 /tmp/station.jsonl | grep -q '"unit":1,'; then
    pass "station: a device pulled out mid-block is recorded as a read or write failure at unit 1"
  else
    fail "station: the pulled device's record is not a failure at unit 1"
    tail -n 1 /tmp/station.jsonl | show
  fi
else
  fail "station: no outcome within 10 s of pulling the device out mid-block"
fi
wait_until 10 exited "$sim" || kill "$sim"
wait "$sim" || true
kill -INT "$station"
wait_until 20 exited "$station" || { fail "station: still running 20 s after Ctrl-C"; kill -9 "$station"; }
wait "$station" && status=0 || status=$?
if [ "$status" = 130 ]; then
  pass "station: Ctrl-C ends it with exit 130"
else
  fail "station: Ctrl-C gave exit $status"
  show /tmp/station.err
fi
sha=$(sha256sum /tmp/station.bin | cut -d' ' -f1)
records=0
for n in 1 2 3; do
  if grep "\"serial\":\"TOVANLAB$n\"" /tmp/station.jsonl | grep '"outcome":"completed"' |
     grep '"vid":"1d6b"' | grep '"pid":"0104"' | grep -q "\"sha256\":\"$sha\""; then
    records=$((records + 1))
  fi
done
# Each device's started record and its end.
if [ "$records" = 3 ] && [ "$(wc -l </tmp/station.jsonl)" = 8 ]; then
  pass "station log: three completed records with USB identity and SHA-256, one failed, their starts, nothing else"
else
  fail "station log: $records of 3 completed records with identity and SHA-256, $(wc -l </tmp/station.jsonl) records"
  show /tmp/station.jsonl
fi
part_done "station over cdc_acm"

# The 16550 pair: tovan-sim on ttyS2 plays the device for a send on ttyS1.
# The lines on ttyS1 are left up by a close without HUPCL before the send, as
# another program may leave them; they must be up during it and down after.
serial_lines() { grep "^$1:" /proc/tty/driver/serial | sed 's/.* rx:[0-9]*//'; }
grep -E '^[12]:' /proc/tty/driver/serial | show
if [ "$(grep -cE '^[12]: uart:16550A ' /proc/tty/driver/serial)" = 2 ]; then
  pass "ttyS1 and ttyS2 are 16550A ports of the 8250 driver"
else
  fail "ttyS1 and ttyS2 are not both 16550A ports"
fi
stty -F /dev/ttyS1 -hupcl
case "$(serial_lines 1)" in
  *DTR*) pass "the 16550 check sees DTR left up by a close without HUPCL:$(serial_lines 1)" ;;
  *) fail "the 16550 check does not see DTR left up by a close without HUPCL:$(serial_lines 1)" ;;
esac
image uart.bin 70000
tovan-sim --port /dev/ttyS2 --save /tmp/uart.saved >/tmp/sim.out 2>&1 &
sim=$!
wait_until 10 grep -q ttyS2 /tmp/sim.out || fail "tovan-sim --port /dev/ttyS2 did not start"
timeout 120 tovan-cli send --port /dev/ttyS1 /tmp/uart.bin >/tmp/send.out 2>&1 &
sender=$!
sleep 1
during=$(serial_lines 1)
wait "$sender" && status=0 || status=$?
wait "$sim" || true
after=$(serial_lines 1)
tail -n 3 /tmp/send.out | show
echo "  | ttyS1 modem lines during the send:$during; after it:$after"
if [ "$status" = 0 ] && same /tmp/uart.bin /tmp/uart.saved; then
  pass "send over the 16550 pair delivered the image byte for byte"
else
  fail "send over the 16550 pair: exit $status, image saved equal: $(same /tmp/uart.bin /tmp/uart.saved && echo yes || echo no)"
fi
case "$during" in
  *RTS*DTR*|*DTR*RTS*) pass "DTR and RTS are up on ttyS1 during the send" ;;
  *) fail "DTR and RTS are not both up on ttyS1 during the send:$during" ;;
esac
case "$after" in
  *DTR*|*RTS*) fail "DTR or RTS still up on ttyS1 after the send:$after" ;;
  *) pass "DTR and RTS dropped on ttyS1 after the send" ;;
esac
part_done "16550 pair"

echo "lab: done, failed=$failed"
poweroff -f
