// Whether a port has a device behind it now, asked over and over by a station
// that waits for devices to be plugged in and taken out. Nothing here opens
// the port.
#pragma once
#include <string>
#include <vector>

#include "platform/port_listing.h"

namespace tovan {

// POSIX: the port's device node exists (a link to a device that has gone
// counts as absent). Windows: the port is in `listing`, which follows the
// adapters plugged in.
bool port_present(const std::string& port, const std::vector<PortInfo>& listing);

}  // namespace tovan
