// A file read front to back while other programs may go on appending to it
// (a device log a station is writing): it is opened read-only and shares
// reading, writing and deleting with everyone, and takes no lock. Every
// failure keeps the platform's error code.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

namespace tovan {

class SharedReadFile {
public:
    SharedReadFile();
    ~SharedReadFile();
    SharedReadFile(const SharedReadFile&) = delete;
    SharedReadFile& operator=(const SharedReadFile&) = delete;

    // Opens an existing file. 0, or -1 with last_error().
    [[nodiscard]] int open(const std::string& path);
    // Up to `size` bytes from where the last read ended; `got` is 0 at the
    // end of the file. 0, or -1 with last_error().
    [[nodiscard]] int read(char* data, std::size_t size, std::size_t& got);
    int last_error() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tovan
