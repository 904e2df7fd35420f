// What a station watches and sends: the image, the ports by name and by
// match, the device log, the SHA-256 the image must have.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/port_listing.h"
#include "station/device_match.h"
#include "transfer/sha256.h"

namespace tovan::station {

struct StationConfig {
    std::string image;
    std::vector<std::string> ports;    // watched by name
    std::vector<DeviceMatch> matches;  // every port listed that matches
    std::string log;                   // the device log's path; empty: none
    std::optional<Sha256Digest> expected;
    DiscoveryRoots roots;              // where the ports are looked for (fake trees in tests)
    std::string version;               // the program's, for the log
    std::size_t max_slots = 0;         // the slots the front end shows; 0: no limit
    // Ports whose device may still be in the fixture from an earlier run,
    // mid-way or not yet taken out: a device present there at the start is
    // to be taken out first, never sent the image again at once.
    std::vector<std::string> awaiting_removal;
};

}  // namespace tovan::station
