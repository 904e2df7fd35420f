/*
 * Pairs a port's name with its path and the device last seen there.
 */
#include "platform/resolved_port.h"

#include "platform/port_name.h"

namespace tovan {

ResolvedPort resolve_port(const std::string& name)
{
    return {name, device_path_for(name), {}};
}

ResolvedPort look_again(const ResolvedPort& port, const std::vector<PortInfo>& listing)
{
    // A port present at its last look keeps its path, even if gone now.
    ResolvedPort now = port.identity.present ? port : resolve_port(port.name);
    now.identity = identity_at(now.path, listing);
    return now;
}

}  // namespace tovan
