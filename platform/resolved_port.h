// A port as a send or a station holds it: the name the user gave, resolved
// once into the device path it stands for, and the device seen behind it.
// Everything below the front end (the line's open, the presence and identity
// checks, the busy-port wait, the failure hint) works from the path.
#pragma once
#include <string>
#include <vector>

#include "platform/port_listing.h"
#include "platform/port_presence.h"

namespace tovan {

struct ResolvedPort {
    std::string name;       // as the user gave it: what every text shows
    std::string path;       // the device path it stands for (device_path_for)
    PortIdentity identity;  // the device behind it at the last look; none before one
};

// `name` resolved to its device path, not looked at yet.
ResolvedPort resolve_port(const std::string& name);

// `port` looked at now: the device behind its path. A port with no device at
// its last look is resolved from its name again first, so that a name that
// stands for a node under /dev only once the node is there is found when it
// appears.
ResolvedPort look_again(const ResolvedPort& port, const std::vector<PortInfo>& listing);

}  // namespace tovan
