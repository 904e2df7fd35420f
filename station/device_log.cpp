#include "station/device_log.h"

#include <algorithm>

#include "platform/system_error.h"
#include "res/texts.h"
#include "text/outside_text.h"
#include "text/text_fill.h"

namespace tovan::station {
namespace {

constexpr std::size_t kReadPiece = 4096;

// What a record cut short by a crash left after the file's last line end.
struct TornRecord {
    bool present = false;
    bool open_quote = false;  // an odd number of quotes: a CSV field left open
};

// Reads back from the end of a file `length` long to its last line end.
int torn_record(AppendFile& file, std::uint64_t length, TornRecord& torn)
{
    torn = {};
    char piece[kReadPiece];
    for (std::uint64_t end = length; end > 0;) {
        const std::uint64_t from = end - std::min<std::uint64_t>(end, kReadPiece);
        std::size_t got = 0;
        if (file.read_at(from, piece, static_cast<std::size_t>(end - from), got) != 0)
            return -1;
        const std::string_view read(piece, got);
        const std::size_t nl = read.rfind('\n');
        const std::string_view part = read.substr(nl == std::string_view::npos ? 0 : nl + 1);
        torn.present = torn.present || !part.empty();
        if (std::count(part.begin(), part.end(), '"') % 2 == 1)
            torn.open_quote = !torn.open_quote;
        if (nl != std::string_view::npos || got < end - from)
            break;
        end = from;
    }
    return 0;
}

// The first line of the file, without its line end (at most one piece).
int first_line(AppendFile& file, std::string& line)
{
    char piece[kReadPiece];
    std::size_t got = 0;
    if (file.read_at(0, piece, sizeof piece, got) != 0)
        return -1;
    const std::string_view read(piece, got);
    line = read.substr(0, read.find('\n'));
    return 0;
}

}  // namespace

int DeviceLog::fail(const char* pattern, const std::string& port, Failure& failure) const
{
    // The log's path and the port come from outside: shown escaped.
    const std::string path = outside_text(path_);
    if (refused_ != FailureCause::Other) {
        const char* words = refused_ == FailureCause::LogIsImage ? text::kCliLogIsImage : text::kCliLogNotOurs;
        failure = failure_of(0, fill_text(words, {path}), refused_);
        return -1;
    }
    const int code = file_.last_error();
    const std::string reason = error_description(code), number = std::to_string(code);
    failure = failure_of(code, port.empty() ? fill_text(pattern, {path, reason, number})
                                            : fill_text(pattern, {outside_text(port), path, reason, number}));
    return -1;
}

int DeviceLog::lead_in(bool opening, std::string& text, std::vector<std::string>& columns)
{
    columns = csv_columns();
    // A pipe or a device has no length and no past: a header once, at the start.
    if (!file_.regular()) {
        if (csv_ && opening)
            text = csv_header();
        return 0;
    }
    if (file_.is_file_at(image_)) {
        refused_ = FailureCause::LogIsImage;
        return -1;
    }
    std::uint64_t length = 0;
    if (file_.length(length) != 0)
        return -1;
    if (length > 0) {
        std::string first;
        if (first_line(file_, first) != 0)
            return -1;
        if (csv_ ? csv_columns_of(first, columns) != 0 : !json_log_line(first)) {
            refused_ = FailureCause::LogNotALog;
            return -1;
        }
    }
    TornRecord torn;
    if (torn_record(file_, length, torn) != 0)
        return -1;
    if (length == 0 && csv_)
        text = csv_header();
    if (torn.present) {
        // A CSV field left open is closed first, or the records after it
        // would read as part of that field.
        if (csv_ && torn.open_quote)
            text += '"';
        text += '\n';
    }
    return 0;
}

int DeviceLog::append(const LogRecord* record)
{
    refused_ = FailureCause::Other;
    bool reopened = false;
    if (file_.lock(reopened) != 0)
        return -1;
    std::string text;
    std::vector<std::string> columns;
    int status = lead_in(record == nullptr, text, columns);
    if (status == 0 && record)
        text += csv_ ? csv_record(*record, columns) : json_record(*record);
    if (status == 0 && !text.empty())
        status = file_.append(text);
    file_.unlock();
    if (reopened && notice_)
        notice_(fill_text(text::kCliLogReopened, {outside_text(path_)}));
    return status;
}

int DeviceLog::open(const std::string& path, const std::string& image, LogContext context, Failure& failure)
{
    path_ = path;
    image_ = image;
    context_ = std::move(context);
    csv_ = path.size() >= 4 && path.compare(path.size() - 4, 4, ".csv") == 0;
    std::lock_guard lock(mutex_);
    refused_ = FailureCause::Other;
    if (file_.open(path) != 0 || append(nullptr) != 0)
        return fail(text::kCliLogOpenFailed, {}, failure);
    return 0;
}

int DeviceLog::write(const DeviceResult& result, const PortInfo& identity, Failure& failure)
{
    const LogRecord record = make_record(result, identity, context_);
    std::lock_guard lock(mutex_);
    if (append(&record) != 0)
        return fail(text::kCliLogWriteFailed, result.port, failure);
    return 0;
}

}  // namespace tovan::station
