// The port listing where this platform has none: it finds nothing, and says
// it is not supported rather than guessing at device paths.
#include "platform/port_listing.h"

namespace tovan {

bool port_listing_supported() { return false; }

std::vector<PortInfo> list_ports(const DiscoveryRoots&) { return {}; }

std::vector<PortHolder> find_holders(const DiscoveryRoots&, const std::string&) { return {}; }

std::vector<PortHolder> holders_remaining(const DiscoveryRoots&, const std::string&, const std::vector<PortHolder>&)
{
    return {};
}

}  // namespace tovan
