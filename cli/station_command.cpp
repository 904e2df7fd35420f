/*
 * Makes the reporter for the chosen output mode and hands it to the station engine, whose exit
 * status it returns.
 */
#include "cli/station_command.h"


namespace tovan::cli {

int run_station(const StationOptions& options, const StationIo& io, station::StopRequest& stop)
{
    const std::unique_ptr<Reporter> reporter = make_reporter(options.mode, io.out, io.err, {}, io.clock);
    return station::run_station(options, io, stop, *reporter);
}

}  // namespace tovan::cli
