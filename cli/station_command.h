// `tovan-cli station`: the station engine with the command line's output.
#pragma once
#include <cstdio>

#include "cli/reporter.h"
#include "station/station.h"

namespace tovan::cli {

struct StationOptions : station::StationConfig {
    OutputMode mode = OutputMode::Plain;
};

struct StationIo : station::StationIo {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
};

// run_station() of the engine, shown as `mode` asks: its exit status.
[[nodiscard]] int run_station(const StationOptions& options, const StationIo& io, station::StopRequest& stop);

}  // namespace tovan::cli
