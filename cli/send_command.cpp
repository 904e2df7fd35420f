#include "cli/send_command.h"

namespace tovan::cli {

int run_send(const SendOptions& options, const SendIo& io, station::StopRequest& stop)
{
    const std::unique_ptr<Reporter> reporter =
        make_reporter(options.mode, io.out, io.err, options.trace, station::monotonic_seconds);
    station::StationConfig config;
    config.image = options.image;
    config.log = options.log;
    config.expected = options.expected;
    config.roots = options.roots;
    config.version = options.version;
    station::StationIo station_io;
    station_io.settle = io.settle;
    return station::run_send(options.ports, config, station_io, stop, *reporter);
}

}  // namespace tovan::cli
