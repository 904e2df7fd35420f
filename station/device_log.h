// The device log of --log FILE: a started record before a device's first
// byte and one record per device attempt, each appended whole and flushed to
// the disk before the device is sent the image or reported done. JSON lines,
// or CSV when the file name ends in ".csv" (with a byte-order mark and a
// header when the file is new). Each append happens under the file's
// exclusive lock, to the file that is at the path now, and chains to the
// file's last line as read back under that lock (station/log_link.h), so
// stations sharing a log chain in the order they wrote. Safe to write from
// every device's thread.
#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/append_file.h"
#include "platform/failure.h"
#include "station/log_link.h"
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
    // The started record of a device whose port is open and set up, before
    // its first byte; `head` is the log's head after it (its `seq` is the
    // record's). 0, or -1 as open().
    [[nodiscard]] int start(const DeviceResult& begun, const PortInfo& identity, LogHead& head, Failure& failure);
    // The record of one device's attempt; `head`, when asked for, the log's
    // head after it (no sha256 for a log with no chain). 0, or -1 as open().
    [[nodiscard]] int write(const DeviceResult& result, const PortInfo& identity, Failure& failure,
                            LogHead* head = nullptr);
    // The log's head as the file at the path holds it now, read under its
    // lock: no sha256 for a log with no chain (a CSV log begun by an older
    // version). 0, or -1 when it cannot be read.
    [[nodiscard]] int head(LogHead& head);

private:
    // Under the file's lock: readies the log as open() says, then appends
    // `record` when there is one, chained to the file's last line, all in
    // one write; `head` (when asked for) is the head after it. 0, or -1.
    [[nodiscard]] int append(const LogRecord* record, LogHead* head = nullptr);
    // What goes before the next record: what closes a torn last record, and
    // the byte-order mark and header of an empty CSV log; the columns of a
    // CSV log; and, when asked for, the head the next record chains to (no
    // sha256 for a log with no chain). 0, or -1 (with refused_ the cause
    // when the file is not a log to append to).
    [[nodiscard]] int lead_in(bool opening, std::string& text, std::vector<std::string>& columns, LogHead* head);
    // The head the next record chains to, from the file's last line as
    // closed (`last`, beginning at `last_offset`; `torn` when it was cut
    // short) in a file `length` long. 0, or -1.
    [[nodiscard]] int chain_head(std::uint64_t length, const std::string& last, std::uint64_t last_offset, bool torn,
                                 const std::vector<std::string>& columns, LogHead& head);
    // Tells the notice when the log's path was opened again.
    void tell_reopened(bool reopened);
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
    // A pipe or a device cannot be read back: its records chain from the
    // last one written here.
    LogHead written_ = empty_log_head();
};

}  // namespace tovan::station
