// `tovan-cli ports`: the serial devices present, one a line or one JSON object a line.
#pragma once
#include <cstdio>

#include "platform/port_listing.h"

namespace tovan::cli {

int run_ports(const DiscoveryRoots& roots, bool json, std::FILE* out);

}  // namespace tovan::cli
