// How one device's send ended, as the summary, the JSON events and the exit
// status see it.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>

#include "station/exit_codes.h"
#include "transfer/download.h"
#include "transfer/port_setup.h"

namespace tovan::station {

struct DeviceResult {
    std::string port;              // the name as given
    std::string device_path;       // what it resolved to: what the open used, what the hint looks at
    bool port_failed = false;      // the port did not open or configure; no download ran
    bool log_failed = false;       // its started record could not be written; no download ran
    std::uint64_t start_record = 0;  // the `seq` of its started record in the device log; 0: none
    Failure port_failure;          // port_failed: why, with the system's code
    DownloadOutcome outcome;       // the download's outcome when the port was set up
    unsigned unit = 0;             // the unit that was being sent when it ended; the last
                                   // one answered when it was interrupted
    ImageLayout layout;            // the image's, once the download started
    unsigned settle_wait = 0;      // the settling wait under way at the end, from 1; 0 before
    ExitCode stop_status = kExitInterrupted;  // Interrupted: the stop's status, 129, 130 or 143
    double seconds = 0;            // from opening the port to the end
    std::chrono::system_clock::time_point began, ended;  // the same, on the calendar
    std::string message;           // the system's message; empty on success
    bool removed_while_storing = false;  // station: taken out before its settling waits ended

    ExitCode exit_code() const
    {
        if (port_failed)
            return kExitPort;
        if (log_failed)
            return kExitLog;
        if (removed_while_storing)
            return kExitWrite;
        return interrupted() ? stop_status : exit_code_for(outcome.result);
    }
    // Whether a download ran: the port was set up, and its start recorded.
    bool downloaded() const { return !port_failed && !log_failed; }
    bool completed() const { return downloaded() && outcome.result == DownloadResult::Completed; }
    bool interrupted() const
    {
        return downloaded() && !removed_while_storing && outcome.result == DownloadResult::Interrupted;
    }
    // The image could not be opened or read to its end as checked: changed,
    // gone, or its file system failing. Running out of file handles is no
    // fault of the image.
    bool image_failed() const;
    // Stopped after the tail block was accepted: the device has every byte.
    bool interrupted_settling() const { return interrupted() && unit > layout.blocks; }
};

// A short stable name for scripts: "completed", "refused", "port-failed", ...
const char* outcome_name(const DeviceResult& result);
// Where an interrupted download stopped and what that means for the device.
std::string interruption_text(const DeviceResult& result);

}  // namespace tovan::station
