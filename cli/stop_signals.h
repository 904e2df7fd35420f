// The signals that stop a send: SIGINT and SIGTERM on POSIX, Ctrl-C and
// Ctrl-Break on Windows. While a StopSignals lives, the first one asks the
// stop request for 130 (SIGINT, Ctrl-C) or 143 (SIGTERM, Ctrl-Break); a
// second one ends the program at once with its own status, leaving the
// ports for the system to close.
#pragma once
#include <memory>

#include "cli/stop_request.h"

namespace tovan::cli {

class StopSignals {
public:
    explicit StopSignals(StopRequest& stop);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tovan::cli
