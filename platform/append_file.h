// A file that records are appended to, each with one write and flushed to
// the disk before the append returns, so that a crash or a power cut loses at
// most the record being written and never tears one in the middle.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace tovan {

class AppendFile {
public:
    AppendFile();
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Opens `path` for appending, creating it when missing. 0, or -1 with
    // last_error().
    int open(const std::string& path);
    // The file's length when it was opened.
    std::uint64_t length_at_open() const { return length_at_open_; }
    // False when the file ended mid-line when it was opened (a record cut
    // short by a crash).
    bool ended_whole() const { return ended_whole_; }
    // Appends `text` in one write at the end of the file and flushes it to
    // the disk. 0, or -1 with last_error().
    int append(const std::string& text);
    int last_error() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::uint64_t length_at_open_ = 0;
    bool ended_whole_ = true;
};

}  // namespace tovan
