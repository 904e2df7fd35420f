// The update image: opened read-only, read front to back. Readers, in this
// program or another, share it; a writer is kept out while it is open, and
// keeps it from opening while writing (on POSIX only a writer that takes the
// file's lock). Every failure keeps the platform's error code.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tovan {

// The codes an open fails with when the name is no file on disk (a FIFO, a
// device), and when another program is writing the file; and the code of a
// file that holds more bytes than its length says (a /proc file says 0).
extern const int kImageNotRegularFile;
extern const int kImageBeingWritten;
extern const int kImageLongerThanLength;

class ImageFile {
public:
    ImageFile();
    ~ImageFile();
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    // Opens an existing regular file; fails while another program writes it.
    [[nodiscard]] int open(const std::string& path);
    // The file's length in bytes.
    [[nodiscard]] int length(std::uint64_t& bytes);
    // Reads exactly `count` bytes. -1 with truncated() set when the file ended
    // first, or with last_error() when the read failed.
    [[nodiscard]] int read_exact(std::uint8_t* buffer, std::size_t count);
    // Reads `count` consecutive pieces of `size` bytes, piece i straight into
    // first + i * stride, in one scattered read where the platform has one.
    // Fails as read_exact does.
    [[nodiscard]] int read_pieces(std::uint8_t* first, std::size_t count, std::size_t size, std::size_t stride);
    // Once the bytes the length promised are read: 0 when the file ends
    // there, else -1 with last_error() kImageLongerThanLength, or the read's
    // own code.
    [[nodiscard]] int read_end();
    void close();

    bool truncated() const;
    int last_error() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tovan
