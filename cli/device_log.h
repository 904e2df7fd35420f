// The device log of --log FILE: one record per device attempt, appended whole
// and flushed to the disk before the device is reported done. JSON lines, or
// CSV when the file name ends in ".csv" (with a header when the file is new).
// Safe to write from every device's thread.
#pragma once
#include <mutex>
#include <string>

#include "cli/log_record.h"
#include "platform/append_file.h"

namespace tovan::cli {

class DeviceLog {
public:
    // Opens the log and makes it ready for records: the header of a new CSV
    // file, and a line end after a record a crash cut short, so that the next
    // record starts a line of its own. 0, or -1 with `failure` saying why.
    int open(const std::string& path, LogContext context, std::string& failure);
    // The record of one device's attempt. 0, or -1 with `failure` saying why.
    int write(const DeviceResult& result, const PortInfo& identity, std::string& failure);

private:
    std::string failure_text(const char* pattern, const std::string& port) const;

    std::mutex mutex_;
    AppendFile file_;
    std::string path_;
    LogContext context_;
    bool csv_ = false;
};

}  // namespace tovan::cli
