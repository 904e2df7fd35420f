/*
 * Picks the reporter for an output mode and hands the streams, the trace options and the clock on
 * to it.
 */
#include "cli/json_reporter.h"
#include "cli/live_reporter.h"
#include "cli/plain_reporter.h"

namespace tovan::cli {

std::unique_ptr<Reporter> make_reporter(OutputMode mode, std::FILE* out, std::FILE* err, TraceOptions trace,
                                        std::function<double()> clock)
{
    switch (mode) {
    case OutputMode::Terminal: return std::make_unique<LiveReporter>(out, err, trace, std::move(clock));
    case OutputMode::Plain: return std::make_unique<PlainReporter>(out, err, trace, std::move(clock));
    case OutputMode::Json: return std::make_unique<JsonReporter>(out, err, trace, std::move(clock));
    // Quiet: nothing on stdout but the wire trace.
    case OutputMode::Quiet: return std::make_unique<TextReporter>(out, err, trace, std::move(clock));
    }
    // Reached only by a value outside the four modes, since each of them returns above; a mode
    // added without a case here would give a null reporter.
    return nullptr;
}

}  // namespace tovan::cli
