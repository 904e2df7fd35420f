// What a station asks over and over while it waits for devices: whether a
// port may have come or gone since its last look, and which device is behind
// a port now. Nothing here opens a port or reads who holds one, so a look
// costs a few system calls however busy the machine is.
#pragma once
#include <string>
#include <vector>

#include "platform/port_listing.h"

namespace tovan {

// The device behind a port at one look. Two looks that give different
// identities saw two devices, even when the second came back under the same
// name in between.
struct PortIdentity {
    bool present = false;
    // POSIX: the numbers of the device node the name leads to (a node made
    // anew gets a new inode); Windows: the COM number.
    std::string node;
    bool operator==(const PortIdentity&) const = default;
};

// The device at `device_path`, a port's resolved path, at a fresh look.
// POSIX: its device node exists (a link to a device that has gone counts as
// absent). Windows: the port is in `listing`, which follows the adapters
// plugged in.
PortIdentity identity_at(const std::string& device_path, const std::vector<PortInfo>& listing);

// The device at `device_path` (a port's resolved path, or a listing's), the
// same however it is named: POSIX the device number of a character device,
// else the canonical path; Windows the COM number, else the canonical path.
std::string device_key(const std::string& device_path);

// The device node is a character device known to be no terminal (/dev/null,
// which every process holds), so that no wait for it to be free can end in a
// serial line. False when that cannot be told without opening it: a
// pseudo-terminal's slave, no device node at all, and always on Windows.
bool known_not_terminal(const std::string& device_path, const DiscoveryRoots& roots);

// A mark of the device folder as it is, the same at every look until a port
// may have come or gone; the listing is read again only when it changes.
// Empty when that cannot be told: on Windows, where the listing itself is
// what shows a port, and when the folder cannot be asked. The mark holds no
// time of the look: a clock set back or forward changes nothing.
std::string listing_mark(const DiscoveryRoots& roots);

}  // namespace tovan
