// `tovan-cli ports`: the serial devices present, one a line or one JSON object a line.
#pragma once
#include <cstdio>

#include "cli/port_discovery.h"

namespace tovan::cli {

int run_ports(const DiscoveryRoots& roots, bool json, std::FILE* out);

}  // namespace tovan::cli
