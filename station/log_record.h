// One record of a device attempt in the device log, and its two forms: a
// JSON object on one line with the exact values, or a CSV row under a header
// with text from outside the program escaped and kept from being run as a
// spreadsheet formula.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/port_listing.h"
#include "station/device_result.h"
#include "station/log_entry.h"
#include "transfer/image_check.h"

namespace tovan::station {

// What every record of one run shares.
struct LogContext {
    std::string image;  // the image's file name
    ImageDigest digest;
    std::string version;
};

struct LogRecord {
    std::string start, end;  // UTC, ISO 8601
    std::string port, vid, pid, serial, product;  // the USB identity where known
    std::string image;
    std::uint64_t length = 0;
    std::string sha256;
    std::string outcome;
    int exit = 0;
    unsigned refusal_code = 0;
    std::string message;
    double seconds = 0;
    std::string version;
    unsigned unit = 0;        // the unit the download ended at
    std::uint64_t bytes = 0;  // the bytes the device accepted
    std::uint64_t started = 0;  // an end's: the `seq` of its started record; 0 when none
    // Its place in the chain (station/log_chain.h), set as it is appended.
    std::uint64_t seq = 0;
    std::string prev;
};

// What a new CSV log begins with, so that a spreadsheet reads it as UTF-8.
inline constexpr char kCsvByteOrderMark[] = "\xEF\xBB\xBF";

// The record of a device's end.
LogRecord make_record(const DeviceResult& result, const PortInfo& identity, const LogContext& context);
// The record of a device about to be sent the image, its port open and set
// up: as an end's, with no end, outcome "started" and nothing sent.
LogRecord make_start_record(const DeviceResult& begun, const PortInfo& identity, const LogContext& context);

// Each ends with a line break.
std::string json_record(const LogRecord& record);
// Every CSV column, in order; the newest are last, so that readers of older
// logs find each column where it was.
std::vector<std::string> csv_columns();
// The header line, without the byte-order mark.
std::string csv_header();
// The columns of a CSV log whose first line is `header` (after a byte-order
// mark, if any), which names only columns a record has (a log begun by an
// older version names fewer). 0, or -1 for a header of any other file.
[[nodiscard]] int csv_columns_of(const std::string& header, std::vector<std::string>& columns);
// Whether `line` can be the first line of a JSON log: a record, or one a
// crash cut short after its first key (before it, no record is known).
bool json_log_line(std::string_view line);
// Whether records under `columns` carry the chain: an older version's
// header has no `seq` and `prev`, and its log stays unchained.
bool csv_chained(const std::vector<std::string>& columns);
// The row of `columns` (names from csv_columns()).
std::string csv_record(const LogRecord& record, const std::vector<std::string>& columns = csv_columns());

// "2024-05-01T09:30:12.345Z".
std::string utc_text(std::chrono::system_clock::time_point at);

}  // namespace tovan::station
