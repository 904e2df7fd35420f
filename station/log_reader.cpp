/*
 * Reads a device log in pieces, cuts it into lines at the line feeds and hands them to a callback.
 * read() finds the borders of the lines; take() numbers them, uses the first line of a CSV log as
 * its header and parses the others. A line that reads as no record is still passed on, with a null
 * entry, while a file error or a bad CSV header ends the run.
 */
#include "station/log_reader.h"

#include <vector>

#include "platform/shared_read_file.h"
#include "res/log_texts.h"
#include "text/outside_text.h"
#include "text/text_fill.h"

namespace tovan::station {
namespace {

constexpr std::size_t kReadPiece = 1 << 20;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

Failure read_failure(const std::string& path, int code)
{
    return failure_of(code, fill_text(text::kLogReadFailed,
                                      {outside_text(path), error_description(code), std::to_string(code)}));
}

Failure not_a_log(const std::string& path)
{
    return failure_of(0, fill_text(text::kLogNotALog, {outside_text(path)}), FailureCause::LogNotALog);
}

}  // namespace

bool csv_log_path(const std::string& path)
{
    // The match is case-sensitive: "a.CSV" is read as JSON lines.
    return path.size() >= 4 && path.compare(path.size() - 4, 4, ".csv") == 0;
}

int LogReader::take(std::string_view text, const std::function<void(const LogLine&)>& each)
{
    ++number_;
    if (csv_ && number_ == 1) {
        if (text.starts_with(kByteOrderMark))
            text.remove_prefix(kByteOrderMark.size());
        if (parser_.use_csv_header(text) != 0)
            return -1;
        csv_chained_ = parser_.csv_chained();
        return 0;
    }
    LogLine line;
    line.number = number_;
    line.text = text;
    line.record = parser_.parse(text, entry_) == 0;
    // `entry_` is overwritten by the next line and `text` points into a reused buffer, so the
    // callback must copy what it keeps.
    line.entry = line.record ? &entry_ : nullptr;
    each(line);
    return 0;
}

int LogReader::read(const std::string& path, const std::function<void(const LogLine&)>& each,
                    Failure& failure)
{
    csv_ = csv_log_path(path);
    csv_chained_ = false;
    number_ = 0;
    // A new parser drops the column map that an earlier CSV log left behind.
    parser_ = LogEntryParser();
    SharedReadFile file;
    if (file.open(path) != 0) {
        failure = read_failure(path, file.last_error());
        return -1;
    }
    std::vector<char> piece(kReadPiece);
    std::string carried;  // the start of a line the last piece cut
    for (;;) {
        std::size_t got = 0;
        if (file.read(piece.data(), piece.size(), got) != 0) {
            failure = read_failure(path, file.last_error());
            return -1;
        }
        if (got == 0)
            break;
        std::string_view rest(piece.data(), got);
        for (std::size_t nl; (nl = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(nl + 1)) {
            int status = 0;
            if (carried.empty()) {
                status = take(rest.substr(0, nl), each);
            } else {
                // The line began in an earlier piece: with "ab" carried and "c\nd" just read,
                // take() gets "abc" and "d" is carried on.
                carried.append(rest.substr(0, nl));
                status = take(carried, each);
                carried.clear();
            }
            if (status != 0) {
                failure = not_a_log(path);
                return -1;
            }
        }
        // Appended and not assigned, because a line longer than a piece gathers over several
        // reads.
        carried.append(rest);
    }
    // A last line with no line end: a record being written, or torn.
    if (!carried.empty() && take(carried, each) != 0) {
        failure = not_a_log(path);
        return -1;
    }
    return 0;
}

}  // namespace tovan::station
