// A file that records are appended to, each with one write and flushed to
// the disk before the append returns, so that a crash or a power cut loses at
// most the record being written and never tears one in the middle. Appends
// from several programs take turns under the file's exclusive lock, and each
// goes to the file that is at the path now, not to one moved or deleted.
#pragma once
#include <cstddef>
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
    [[nodiscard]] int open(const std::string& path);
    // Takes the exclusive lock of the file at the path, waiting while another
    // program holds it. First the open file is checked to be still the one at
    // the path (the same device and inode, still linked): when it is not, the
    // path is opened afresh, creating the file when missing, and `reopened`
    // says so. 0, or -1 with last_error() and nothing locked.
    [[nodiscard]] int lock(bool& reopened);
    void unlock();
    // A regular file (not a pipe or a device), whose length and bytes mean
    // what was appended to it.
    bool regular() const;
    // The file's length now. 0, or -1 with last_error().
    [[nodiscard]] int length(std::uint64_t& length);
    // Up to `size` bytes from `offset`; `got` fewer at the end. 0, or -1
    // with last_error().
    [[nodiscard]] int read_at(std::uint64_t offset, char* data, std::size_t size, std::size_t& got);
    // Whether the open file is the one at `path`, by whatever name it is
    // reached (a link, another path): the same device and inode on POSIX,
    // the same volume and file index on Windows. False when `path` names no
    // file.
    bool is_file_at(const std::string& path) const;
    // Appends `text` in one write at the end of the file and flushes it to
    // the disk. 0, or -1 with last_error(); a regular file is then cut back
    // to its length before, so that no part of `text` stays (a disk that
    // filled up mid-write leaves no torn record).
    [[nodiscard]] int append(const std::string& text);
    int last_error() const;

private:
    // Writes `text` whole at the end and flushes it to the disk: 0 or -1.
    [[nodiscard]] int write_whole(const std::string& text);
    // Cuts a regular file back to `length`; a cut that fails is left alone.
    void cut_back(std::uint64_t length);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tovan
