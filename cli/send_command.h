// `tovan-cli send`: one download per port, all at once, each on its own
// thread with its own serial line and download observer; the run ends when all have
// ended, with a summary.
#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/reporter.h"
#include "platform/port_listing.h"
#include "station/settle_countdown.h"
#include "station/stop_request.h"
#include "transfer/sha256.h"

namespace tovan::cli {

struct SendOptions {
    std::vector<std::string> ports;  // resolved, in the order given
    std::string image;
    OutputMode mode = OutputMode::Plain;
    TraceOptions trace;
    DiscoveryRoots roots;            // to watch each device, and name a port's holder in a hint
    std::string log;                 // the device log's path; empty: none
    std::optional<Sha256Digest> expected;  // --expect-sha256
    std::string version;             // the program's, for the log
};

struct SendIo {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    station::SettleCountdown settle = station::sleep_settle;
};

// The exit status: the stop's (130 or 143) when it interrupted a download;
// else 0 when every device completed, or the status of the first failed
// device in port order; 9 when all completed but a record could not be kept. A stop requested meanwhile ends every download once
// the unit on its wire is answered.
[[nodiscard]] int run_send(const SendOptions& options, const SendIo& io, station::StopRequest& stop);

}  // namespace tovan::cli
