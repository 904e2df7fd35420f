#include "station/port_gone.h"

#include "platform/port_presence.h"

namespace tovan::station {

bool port_gone(const std::string& port, const DiscoveryRoots& roots)
{
    return !port_identity(port, list_ports(roots)).present;
}

}  // namespace tovan::station
