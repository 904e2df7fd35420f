// tovan-cli's texts for the production line: the station, the device log and
// the image's fingerprint. "{}" marks where a value goes, in order.
#pragma once

namespace tovan::text {

// Printed after the usage of the other commands.
inline constexpr char kCliStationUsage[] =
    "\n"
    "       tovan-cli station --image IMAGE (--port PORT | --match SELECTOR)... [--log FILE]\n"
    "                         [--json] [--expect-sha256 HEX]\n"
    "\n"
    "station  waits for devices and sends IMAGE to each one as it is plugged in, each\n"
    "         on its own, while others go on; a device is sent the image once and\n"
    "         then has to be taken out before its port is used again. Ctrl-C stops\n"
    "         taking new devices, lets the downloads under way stop once their unit\n"
    "         on the wire is answered, prints the tally and exits 130.\n"
    "\n"
    "station options:\n"
    "  --image IMAGE            the update image\n"
    "  --port PORT              a port to watch (a device is there when it exists)\n"
    "  --match SELECTOR         every port the selector matches, or a path pattern\n"
    "                           with * and ? such as '/dev/ttyUSB*'; may be repeated\n"
    "  --json                   one JSON object per event line on stdout\n"
    "  --sysfs-root DIR, --dev-root DIR, --proc-root DIR  as for send\n"
    "\n"
    "send and station also take:\n"
    "  --log FILE               append one record per device to FILE, flushed to the\n"
    "                           disk before the device is reported done: JSON lines,\n"
    "                           or CSV when FILE ends in .csv\n"
    "  --expect-sha256 HEX      refuse to start (exit 4) unless the image has this SHA-256\n"
    "\n"
    "  9  the log could not be opened or written\n";

inline constexpr char kCliNoStationPort[] = "no port to watch (--port PORT or --match SELECTOR)";
// The value is the text that was refused; 64 hex digits are the 32 bytes of a SHA-256, two digits
// a byte.
inline constexpr char kCliBadSha256[] = "'{}' is not a SHA-256: give 64 hex digits";
// The hash found comes first and the expected one second; filled in the other way round, the
// message would still read well but say the opposite.
inline constexpr char kCliImageHashMismatch[] = "the image's SHA-256 is {}, but {} was expected";
inline constexpr char kHintImageHash[] =
    "{} is not the image expected here: check the file, and the hash given with --expect-sha256";
// The first value is the hash of the bytes as they are now, the second the hash from the earlier
// check.
inline constexpr char kCliImageChanged[] =
    "the image changed during the download: its bytes now have the SHA-256 {}, not {} as when it was checked";
// Takes the log, the reason and the error number. Its last words hold only while no download has
// begun, so it fits a failure at the start, not a later one.
inline constexpr char kCliLogOpenFailed[] = "tovan-cli: the log {} cannot be written: {} (error {}); no device was sent the image";
// Takes four values: whose record it was, the log, the reason and the error number. The text
// promises that no new device is taken, so whatever shows it has to stop taking them.
inline constexpr char kCliLogWriteFailed[] =
    "tovan-cli: the record of {} could not be written to the log {}: {} (error {}); no new device is taken";

// The station's view.
inline constexpr char kCliPlugged[] = "{}: plugged in{}";
inline constexpr char kCliRemoveDevice[] = "{}: {}: remove the device";
inline constexpr char kCliRemoved[] = "{}: removed";
// Filled in with 12, 1 and 30 it reads "tally: 12 completed, 1 failed, 30 devices/hour".
inline constexpr char kCliTally[] = "tally: {} completed, {} failed, {} devices/hour";

}  // namespace tovan::text
