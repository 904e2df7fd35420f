// `tovan-cli send`: the engine's send (station/station.h run_send) with the
// command line's output: one download per port, all at once, then a summary.
#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/reporter.h"
#include "platform/port_listing.h"
#include "station/port_selector.h"
#include "station/settle_countdown.h"
#include "station/station.h"
#include "transfer/sha256.h"

namespace tovan::cli {

struct SendOptions {
    std::vector<station::PortRequest> ports;  // names and selectors, in the order given
    std::string image;
    OutputMode mode = OutputMode::Plain;
    TraceOptions trace;
    DiscoveryRoots roots;            // to find selectors, watch each device, and name a port's holder in a hint
    std::string log;                 // the device log's path; empty: none
    std::optional<Sha256Digest> expected;  // --expect-sha256
    std::string version;             // the program's, for the log
};

struct SendIo {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    station::SettleCountdown settle = station::sleep_settle;
};

// station::run_send()'s exit status. A stop requested meanwhile ends every
// download once the unit on its wire is answered.
[[nodiscard]] int run_send(const SendOptions& options, const SendIo& io, station::StopRequest& stop);

}  // namespace tovan::cli
