// The exit statuses of tovan-cli and of the station engine, one per class of failure.
#pragma once

#include "transfer/download.h"

namespace tovan::station {

enum ExitCode : int {
    kExitCompleted = 0,
    kExitUnsupported = 1,  // the command is not supported on this platform
    kExitUsage = 2,
    kExitPort = 3,        // the port could not be opened or configured
    kExitImage = 4,       // the image could not be opened or read, or is too large
    kExitWrite = 5,       // a write to the port failed
    kExitRefused = 6,     // the device refused
    kExitNoReply = 7,     // the device did not answer, or sent what no unit asked for
    kExitReadFailed = 8,  // reading the reply failed
    kExitLog = 9,         // the device log could not be opened or written (log verify, summary: read)
    kExitLogBroken = 10,  // log verify: the log is not intact
    kExitHungUp = 129,       // stopped by SIGHUP (its terminal went away)
    kExitInterrupted = 130,  // stopped by SIGINT (Ctrl-C)
    kExitTerminated = 143,   // stopped by SIGTERM (Ctrl-Break on Windows)
};

ExitCode exit_code_for(DownloadResult result);

}  // namespace tovan::station
