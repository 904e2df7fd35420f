#include "station/log_reader.h"

#include <vector>

#include "platform/shared_read_file.h"

namespace tovan::station {
namespace {

constexpr std::size_t kReadPiece = 1 << 20;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

bool csv_log_path(const std::string& path)
{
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
    line.entry = line.record ? &entry_ : nullptr;
    each(line);
    return 0;
}

int LogReader::read(const std::string& path, const std::function<void(const LogLine&)>& each,
                    LogReadFailure& failure)
{
    failure = {};
    csv_ = csv_log_path(path);
    csv_chained_ = false;
    number_ = 0;
    parser_ = LogEntryParser();
    SharedReadFile file;
    if (file.open(path) != 0) {
        failure.error = file.last_error();
        return -1;
    }
    std::vector<char> piece(kReadPiece);
    std::string carried;  // the start of a line the last piece cut
    for (;;) {
        std::size_t got = 0;
        if (file.read(piece.data(), piece.size(), got) != 0) {
            failure.error = file.last_error();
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
                carried.append(rest.substr(0, nl));
                status = take(carried, each);
                carried.clear();
            }
            if (status != 0) {
                failure.not_a_log = true;
                return -1;
            }
        }
        carried.append(rest);
    }
    // A last line with no line end: a record being written, or torn.
    if (!carried.empty() && take(carried, each) != 0) {
        failure.not_a_log = true;
        return -1;
    }
    return 0;
}

}  // namespace tovan::station
