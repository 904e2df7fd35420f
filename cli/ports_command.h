// `tovan-cli ports`: the serial devices present, one a line or one JSON object a line.
#pragma once
#include <cstdio>

#include "platform/port_listing.h"

namespace tovan::cli {

// Where this platform has no port listing it says so on `err` and returns
// kExitUnsupported.
[[nodiscard]] int run_ports(const DiscoveryRoots& roots, bool json, std::FILE* out, std::FILE* err);

}  // namespace tovan::cli
