/*
 * Lists the ports anew on each call and looks the path up there.
 */
#include "station/port_gone.h"

#include "platform/port_presence.h"

namespace tovan::station {

bool port_gone(const std::string& device_path, const DiscoveryRoots& roots)
{
    return !identity_at(device_path, list_ports(roots)).present;
}

}  // namespace tovan::station
