#include "cli/station_command.h"

#include "cli/reporter_observer.h"

namespace tovan::cli {

int run_station(const StationOptions& options, const StationIo& io, station::StopRequest& stop)
{
    const std::unique_ptr<Reporter> reporter = make_reporter(options.mode, io.out, io.err, {}, {}, io.clock);
    ReporterObserver observer(*reporter);
    return station::run_station(options, io, stop, observer);
}

}  // namespace tovan::cli
