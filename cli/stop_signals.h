// The signals that stop a send: SIGINT, SIGTERM and SIGHUP on POSIX, Ctrl-C
// and Ctrl-Break on Windows. While a StopSignals lives, the first one asks the
// stop request for 130 (SIGINT, Ctrl-C), 143 (SIGTERM, Ctrl-Break) or 129
// (SIGHUP); a second one ends the program at once with its own status, the
// ports put back as their close would (on Windows the system closes them).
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
