#include "station/device_log.h"

#include <algorithm>

#include "platform/system_error.h"
#include "res/texts.h"
#include "station/log_reader.h"
#include "text/outside_text.h"
#include "text/text_fill.h"

namespace tovan::station {
namespace {

constexpr std::size_t kReadPiece = 4096;

// The file's last line, without its line end.
struct LastLine {
    std::string text;
    std::uint64_t offset = 0;  // where it begins in the file
    bool torn = false;         // a crash left it without its line end
};

// Reads back from the end of a file `length` long to the line end before
// its last line.
int last_line(AppendFile& file, std::uint64_t length, LastLine& last)
{
    last = {};
    std::uint64_t end = length;
    char piece[kReadPiece];
    std::size_t got = 0;
    if (end > 0) {
        if (file.read_at(end - 1, piece, 1, got) != 0)
            return -1;
        last.torn = got == 1 && piece[0] != '\n';
        if (!last.torn)
            --end;
    }
    while (end > 0) {
        const std::uint64_t from = end - std::min<std::uint64_t>(end, kReadPiece);
        if (file.read_at(from, piece, static_cast<std::size_t>(end - from), got) != 0)
            return -1;
        const std::string_view read(piece, got);
        const std::size_t nl = read.rfind('\n');
        last.text.insert(0, read.substr(nl == std::string_view::npos ? 0 : nl + 1));
        if (nl != std::string_view::npos) {
            last.offset = from + nl + 1;
            break;
        }
        if (got < end - from)
            break;
        end = from;
    }
    return 0;
}

// How many line ends the first `length` bytes of the file hold.
int line_ends(AppendFile& file, std::uint64_t length, std::uint64_t& count)
{
    count = 0;
    char piece[kReadPiece];
    for (std::uint64_t from = 0; from < length;) {
        std::size_t got = 0;
        if (file.read_at(from, piece, static_cast<std::size_t>(std::min<std::uint64_t>(length - from, kReadPiece)),
                         got) != 0)
            return -1;
        if (got == 0)
            break;
        count += static_cast<std::uint64_t>(std::count(piece, piece + got, '\n'));
        from += got;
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

int DeviceLog::lead_in(bool opening, std::string& text, std::vector<std::string>& columns, LogHead* head)
{
    columns = csv_columns();
    // A pipe or a device has no length and no past: a header once, at the
    // start, and records chained from the last one written here.
    if (!file_.regular()) {
        if (csv_ && opening)
            text = kCsvByteOrderMark + csv_header();
        if (head)
            *head = written_;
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
    LastLine last;
    if (last_line(file_, length, last) != 0)
        return -1;
    // Only a new log gets the mark: one begun without it keeps none.
    if (length == 0 && csv_)
        text = kCsvByteOrderMark + csv_header();
    if (last.torn) {
        // A CSV field left open is closed first, or the records after it
        // would read as part of that field. The line as closed is chained.
        if (csv_ && std::count(last.text.begin(), last.text.end(), '"') % 2 == 1) {
            text += '"';
            last.text += '"';
        }
        text += '\n';
    }
    return head ? chain_head(length, last.text, last.offset, last.torn, columns, *head) : 0;
}

int DeviceLog::chain_head(std::uint64_t length, const std::string& last, std::uint64_t last_offset, bool torn,
                          const std::vector<std::string>& columns, LogHead& head)
{
    head = {};
    if (csv_ && !csv_chained(columns))
        return 0;
    // A CSV log's header is no record.
    if (length == 0 || (csv_ && last_offset == 0)) {
        head = empty_log_head();
        return 0;
    }
    head.sha256 = line_sha256(last);
    if (chained_seq(last, csv_, head.seq))
        return 0;
    // An older version's record, or a torn one: its number is its place
    // among the record lines.
    std::uint64_t ends = 0;
    if (line_ends(file_, length, ends) != 0)
        return -1;
    head.seq = ends + (torn ? 1 : 0) - (csv_ ? 1 : 0);
    return 0;
}

int DeviceLog::append(const LogRecord* record, LogHead* head)
{
    refused_ = FailureCause::Other;
    bool reopened = false;
    if (file_.lock(reopened) != 0)
        return -1;
    std::string text;
    std::vector<std::string> columns;
    LogHead chain;
    int status = lead_in(record == nullptr, text, columns, record || head ? &chain : nullptr);
    if (status == 0 && record) {
        LogRecord chained = *record;
        if (!chain.sha256.empty()) {
            chained.seq = chain.seq + 1;
            chained.prev = chain.sha256;
        }
        const std::string line = csv_ ? csv_record(chained, columns) : json_record(chained);
        text += line;
        if (!chain.sha256.empty())
            chain = {chained.seq, line_sha256(std::string_view(line).substr(0, line.size() - 1))};
    }
    if (status == 0 && !text.empty())
        status = file_.append(text);
    file_.unlock();
    if (status == 0 && record)
        written_ = chain;
    if (status == 0 && head)
        *head = chain;
    tell_reopened(reopened);
    return status;
}

void DeviceLog::tell_reopened(bool reopened)
{
    if (reopened && notice_)
        notice_(fill_text(text::kCliLogReopened, {outside_text(path_)}));
}

int DeviceLog::open(const std::string& path, const std::string& image, LogContext context, Failure& failure)
{
    path_ = path;
    image_ = image;
    context_ = std::move(context);
    csv_ = csv_log_path(path);
    std::lock_guard lock(mutex_);
    refused_ = FailureCause::Other;
    if (file_.open(path) != 0 || append(nullptr) != 0)
        return fail(text::kCliLogOpenFailed, {}, failure);
    return 0;
}

int DeviceLog::start(const DeviceResult& begun, const PortInfo& identity, LogHead& head, Failure& failure)
{
    const LogRecord record = make_start_record(begun, identity, context_);
    std::lock_guard lock(mutex_);
    if (append(&record, &head) != 0)
        return fail(text::kCliLogStartFailed, begun.port, failure);
    return 0;
}

int DeviceLog::write(const DeviceResult& result, const PortInfo& identity, Failure& failure, LogHead* head)
{
    const LogRecord record = make_record(result, identity, context_);
    std::lock_guard lock(mutex_);
    if (append(&record, head) != 0)
        return fail(text::kCliLogWriteFailed, result.port, failure);
    return 0;
}

int DeviceLog::head(LogHead& head)
{
    std::lock_guard lock(mutex_);
    refused_ = FailureCause::Other;
    bool reopened = false;
    if (file_.lock(reopened) != 0)
        return -1;
    std::string text;
    std::vector<std::string> columns;
    const int status = lead_in(false, text, columns, &head);
    file_.unlock();
    tell_reopened(reopened);
    return status;
}

}  // namespace tovan::station
