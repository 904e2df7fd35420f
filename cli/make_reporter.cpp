#include "cli/json_reporter.h"
#include "cli/live_reporter.h"
#include "cli/plain_reporter.h"
#include "cli/quiet_reporter.h"

namespace tovan::cli {

std::unique_ptr<Reporter> make_reporter(OutputMode mode, std::FILE* out, std::FILE* err, TraceOptions trace,
                                        const std::vector<std::string>& ports, std::function<double()> clock)
{
    switch (mode) {
    case OutputMode::Terminal: return std::make_unique<LiveReporter>(out, err, trace, ports, std::move(clock));
    case OutputMode::Plain: return std::make_unique<PlainReporter>(out, err, trace, ports, std::move(clock));
    case OutputMode::Json: return std::make_unique<JsonReporter>(out, err, trace, ports, std::move(clock));
    case OutputMode::Quiet: return std::make_unique<QuietReporter>(out, err, trace, ports, std::move(clock));
    }
    return nullptr;
}

}  // namespace tovan::cli
