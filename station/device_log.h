// The device log of --log FILE: one record per device attempt, appended whole
// and flushed to the disk before the device is reported done. JSON lines, or
// CSV when the file name ends in ".csv" (with a header when the file is new).
// Each append happens under the file's exclusive lock, to the file that is at
// the path now. Safe to write from every device's thread.
#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/append_file.h"
#include "platform/failure.h"
#include "station/log_record.h"

namespace tovan::station {

class DeviceLog {
public:
    // `notice` is told, in a line of its own, when the log was moved or
    // deleted and its path was opened again: on the thread opening or
    // writing, under the log's lock (not the file's), so every other
    // thread's record waits for it to return.
    explicit DeviceLog(std::function<void(const std::string&)> notice = {}) : notice_(std::move(notice)) {}

    // Opens the log and makes it ready for records: the header of a new CSV
    // file, and what closes a record a crash cut short, so that the next
    // record starts a line of its own. 0, or -1 with `failure`: the
    // system's code, or no code and the cause LogIsImage or LogNotALog when
    // the file was refused.
    // A file that records would harm is refused, before and at every record,
    // and left as it was: `image`, the image being sent (by this name or
    // another), or a file that holds something other than records of ours
    // (a new or an empty file is a log).
    [[nodiscard]] int open(const std::string& path, const std::string& image, LogContext context, Failure& failure);
    // The record of one device's attempt. 0, or -1 as open().
    [[nodiscard]] int write(const DeviceResult& result, const PortInfo& identity, Failure& failure);

private:
    // Under the file's lock: readies the log as open() says, then appends
    // `record` when there is one, all in one write. 0, or -1.
    [[nodiscard]] int append(const LogRecord* record);
    // What goes before the next record: what closes a torn last record, and
    // the header of an empty CSV log; and the columns of a CSV log. 0, or -1
    // (with refused_ the cause when the file is not a log to append to).
    [[nodiscard]] int lead_in(bool opening, std::string& text, std::vector<std::string>& columns);
    // Tells why the last append failed, as open() says; `pattern` words a
    // failure of the system. Returns -1.
    [[nodiscard]] int fail(const char* pattern, const std::string& port, Failure& failure) const;

    std::function<void(const std::string&)> notice_;
    std::mutex mutex_;
    AppendFile file_;
    std::string path_;
    std::string image_;
    LogContext context_;
    bool csv_ = false;
    FailureCause refused_ = FailureCause::Other;  // Other: not refused
};

}  // namespace tovan::station
