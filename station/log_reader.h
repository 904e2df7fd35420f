// Reads a device log (--log FILE of send and station) line by line: JSON
// lines, or CSV when the name ends in ".csv" (its header and the byte-order
// mark before it are no record). The file is read as it stands, while a
// station may go on appending to it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/failure.h"
#include "station/log_entry.h"

namespace tovan::station {

// Whether the log at `path` is written as CSV.
bool csv_log_path(const std::string& path);

struct LogLine {
    std::uint64_t number = 0;  // in the file, from 1 (a CSV log's header is line 1)
    std::string_view text;     // the line's bytes without its line end
    bool record = false;       // whether it reads as a record: `entry` holds it
    const LogEntry* entry = nullptr;
};

class LogReader {
public:
    // Hands every line after a CSV header to `each`, in order. 0, or -1
    // with `failure`: the system's code, or cause LogNotALog for a CSV file
    // whose header is no device log's.
    [[nodiscard]] int read(const std::string& path, const std::function<void(const LogLine&)>& each,
                           Failure& failure);
    bool csv() const { return csv_; }
    // A CSV log whose header names the chain's columns.
    bool csv_chained() const { return csv_chained_; }

private:
    // One line: the CSV header, or a line to parse and hand on. 0, or -1
    // for a header that is no log's.
    int take(std::string_view text, const std::function<void(const LogLine&)>& each);

    bool csv_ = false;
    bool csv_chained_ = false;
    std::uint64_t number_ = 0;
    LogEntryParser parser_;
    LogEntry entry_;
};

}  // namespace tovan::station
