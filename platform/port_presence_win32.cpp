#include "platform/port_presence.h"

#include <algorithm>

#include "platform/port_name.h"

namespace tovan {

bool port_present(const std::string& port, const std::vector<PortInfo>& listing)
{
    const unsigned number = com_number(port);
    return number != 0 && std::any_of(listing.begin(), listing.end(),
                                      [number](const PortInfo& info) { return com_number(info.name) == number; });
}

}  // namespace tovan
