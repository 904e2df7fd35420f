// One line of a device log read back: the fields of a record that the log's
// readers use (its chain, the pairing of starts and ends, the summary), from
// a JSON line or from a CSV row under the log's header.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/csv_row.h"
#include "text/flat_json.h"

namespace tovan::station {

// The outcome of the record written before the first byte goes to a device.
inline constexpr std::string_view kStartedOutcome = "started";

struct LogEntry {
    std::string start, end, port, image, sha256, outcome, message;
    // The record's place in the chain; `chained` false for a record of an
    // older version, which has neither.
    bool chained = false;
    std::uint64_t seq = 0;
    std::string prev;  // 64 lower-case hex digits
    // An end's start record, by its seq: 0 when it has none.
    std::uint64_t started = 0;
};

class LogEntryParser {
public:
    // A parser of JSON lines.
    LogEntryParser() = default;
    // Of CSV rows under `header` (the log's first line, its byte-order mark
    // taken off). 0, or -1 when the header is no device log's.
    [[nodiscard]] int use_csv_header(std::string_view header);
    // Whether the CSV header names the chain's columns; JSON lines say so
    // record by record.
    bool csv_chained() const { return columns_[kSeq] != kNone; }

    // 0, or -1 when `line` is no record (torn, or changed by hand).
    [[nodiscard]] int parse(std::string_view line, LogEntry& entry);

private:
    enum Field { kStart, kEnd, kPort, kImage, kSha256, kOutcome, kMessage, kSeq, kPrev, kStarted, kFieldCount };
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // Fills `entry` from one value per field (nullptr where the record has
    // none); the chain's values checked. 0 or -1.
    static int fill(const std::string* (&values)[kFieldCount], LogEntry& entry);

    bool csv_ = false;
    std::size_t columns_[kFieldCount] = {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone};
    std::size_t column_count_ = 0;
    FlatJsonObject object_;
    CsvRow row_;
};

}  // namespace tovan::station
