// How one device's send ended, as the summary, the JSON events and the exit
// status see it.
#pragma once
#include <string>

#include "cli/exit_codes.h"
#include "transfer/download.h"
#include "transfer/port_setup.h"

namespace tovan::cli {

struct DeviceResult {
    std::string port;
    bool port_failed = false;      // the port did not open or configure; no download ran
    PortFailure port_failure;
    DownloadOutcome outcome;       // the download's outcome when the port was set up
    unsigned unit = 0;             // the unit that was being sent when it ended
    double seconds = 0;            // from opening the port to the end
    std::string message;           // the system's message; empty on success

    ExitCode exit_code() const { return port_failed ? kExitPort : exit_code_for(outcome.result); }
    bool completed() const { return !port_failed && outcome.result == DownloadResult::Completed; }
};

// A short stable name for scripts: "completed", "refused", "port-failed", ...
const char* outcome_name(const DeviceResult& result);

}  // namespace tovan::cli
