// `tovan-cli station`: waits for devices on the ports it watches and sends
// the image to each device as it is plugged in, on a thread of its own while
// the others go on. A device that has been sent the image (whatever the end)
// has to be taken out before its port is used again, so a device left in the
// fixture is never sent it twice; a device put in under the same name between
// two looks is told apart by its node's identity.
#pragma once
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/device_hooks.h"
#include "cli/device_match.h"
#include "cli/reporter.h"
#include "cli/stop_request.h"
#include "platform/port_listing.h"
#include "transfer/sha256.h"

namespace tovan::cli {

struct StationOptions {
    std::string image;
    std::vector<std::string> ports;    // --port: watched by name
    std::vector<DeviceMatch> matches;  // --match: every port listed that matches
    std::string log;                   // the device log's path; empty: none
    std::optional<Sha256Digest> expected;
    OutputMode mode = OutputMode::Plain;
    DiscoveryRoots roots;
    std::string version;  // the program's, for the log
};

// The real station looks at the ports twice a second.
bool poll_twice_a_second(const StopRequest& stop);

struct StationIo {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    SettleFn settle = sleep_settle;
    // Waits until the next look at the ports; true when a stop came first.
    std::function<bool(const StopRequest& stop)> next_poll = poll_twice_a_second;
    std::function<double()> clock = monotonic_seconds;
};

// Runs until a stop is requested (its status, 130 or 143) or a record cannot
// be written (9); 2 when two --port name one device; 4 when the image cannot
// be sent or is not the one expected, 9 when the log cannot be opened, before
// any device is sent the image.
int run_station(const StationOptions& options, const StationIo& io, StopRequest& stop);

}  // namespace tovan::cli
