/*
 * Formats each device attempt as one JSON or CSV record and appends it to the log; open() must
 * succeed first, since it sets the format and context write() uses.
 */
#include "res/texts.h"
#include "cli/device_log.h"

#include "cli/text_fill.h"
#include "platform/system_error.h"

namespace tovan::cli {

std::string DeviceLog::failure_text(const char* pattern, const std::string& port) const
{
    const int code = file_.last_error();
    const std::string reason = error_description(code), number = std::to_string(code);
    // open() passes no port, so its pattern starts at the path; with a port, each later value
    // moves up one place.
    return port.empty() ? fill_text(pattern, {path_, reason, number}) : fill_text(pattern, {port, path_, reason, number});
}

int DeviceLog::open(const std::string& path, LogContext context, std::string& failure)
{
    path_ = path;
    context_ = std::move(context);
    // The match is case-sensitive, so "a.CSV" gets JSON; the size test keeps size() - 4 from
    // wrapping.
    csv_ = path.size() >= 4 && path.compare(path.size() - 4, 4, ".csv") == 0;
    if (file_.open(path) != 0 || (!file_.ended_whole() && file_.append("\n") != 0) ||
        (csv_ && file_.length_at_open() == 0 && file_.append(csv_header()) != 0))
    {
        failure = failure_text(text::kCliLogOpenFailed, {});
        return -1;
    }
    return 0;
}

int DeviceLog::write(const DeviceResult& result, const PortInfo& identity, std::string& failure)
{
    const LogRecord record = make_record(result, identity, context_);
    const std::string text = csv_ ? csv_record(record) : json_record(record);
    // Held through failure_text() too, so last_error() still belongs to this append.
    std::lock_guard lock(mutex_);
    if (file_.append(text) != 0) {
        failure = failure_text(text::kCliLogWriteFailed, result.port);
        return -1;
    }
    return 0;
}

}  // namespace tovan::cli
