// One record of a device attempt in the device log, and its two forms: a
// JSON object on one line, or a CSV row under a header.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>

#include "cli/device_result.h"
#include "cli/image_digest.h"
#include "platform/port_listing.h"

namespace tovan::cli {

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
};

LogRecord make_record(const DeviceResult& result, const PortInfo& identity, const LogContext& context);

// Each ends with a line break.
std::string json_record(const LogRecord& record);
std::string csv_header();
std::string csv_record(const LogRecord& record);

// "2024-05-01T09:30:12.345Z".
std::string utc_text(std::chrono::system_clock::time_point at);

}  // namespace tovan::cli
