// A look at the ports, as cheap as looks made twice a second must be: each
// asks for the identity of a device node, and the port listing is read again
// only when a port may have come or gone. The station looks at its slots this
// way, a send's as well.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/port_listing.h"
#include "platform/port_presence.h"
#include "platform/resolved_port.h"

namespace tovan::station {

// The device behind a port at one look: its node, and the USB serial number
// the listing gives it (empty while the listing does not know it).
struct SeenDevice {
    PortIdentity identity;
    std::string serial;
};

// Whether the device seen `now` is still the one seen `then`. A serial number
// the listing learns only after the node appeared (sysfs and the links catch
// up with the node) is no other device; a different one is.
bool same_device(const SeenDevice& then, const SeenDevice& now);

class PortLook {
public:
    // `clock`: monotonic seconds.
    PortLook(DiscoveryRoots roots, std::function<double()> clock) : roots_(std::move(roots)), clock_(std::move(clock)) {}

    // Reads the listing again when a port may have come or gone since the
    // last read (always the first time): true when it was read. After a
    // change of the device folder every look reads it for a while on the
    // monotonic clock: sysfs and the node come a moment apart, and two
    // changes within one tick of the file system's clock leave one mark.
    bool refresh();
    const std::vector<PortInfo>& listing() const { return listing_; }

private:
    DiscoveryRoots roots_;
    std::vector<PortInfo> listing_;
    std::function<double()> clock_;
    std::string mark_;
    double mark_changed_ = 0;  // clock_() when the mark last changed
    bool listed_ = false;
};

}  // namespace tovan::station
