// Whether a port that refused its open has left the system. Windows refuses
// the open of a port whose adapter was just pulled with access denied, the
// code it gives for a port another program holds, until the port leaves the
// listing: a refusal of a port no longer present is a device gone, not one
// held.
#pragma once
#include <string>

#include "platform/port_listing.h"

namespace tovan::station {

// `device_path`: the port's resolved path.
bool port_gone(const std::string& device_path, const DiscoveryRoots& roots);

}  // namespace tovan::station
