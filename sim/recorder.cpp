/*
 * Gathers the image bytes of a download and records how it ended. The calls for one download run
 * begin(), prepare(), store() for each block, publish() and conclude(), with conclude() also
 * cleaning up after a failure at any earlier step. current_ and image_ are used without the lock;
 * conclude() takes mutex_ to hand the results over to records_ and last_image_, which other
 * threads copy.
 */
#include "sim/recorder.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "sim/refusal_code.h"
#include "transfer/protocol.h"

namespace tovan::sim {
namespace {

// Writes the whole iovec list, resuming after short writes. 0 or -1.
int writev_all(int fd, iovec* iov, int count)
{
    while (count > 0) {
        const ssize_t n = ::writev(fd, iov, count);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        std::size_t done = static_cast<std::size_t>(n);
        // Skips the entries written in full: with entries of 100 and 50 bytes, a write of 120
        // drops the first and leaves the second 30 bytes, starting at its offset 20.
        while (count > 0 && done >= iov->iov_len) {
            done -= iov->iov_len;
            ++iov;
            --count;
        }
        if (count > 0) {
            iov->iov_base = static_cast<std::uint8_t*>(iov->iov_base) + done;
            iov->iov_len -= done;
        }
    }
    return 0;
}

}  // namespace

Recorder::Recorder(std::string save_path, bool keep_image)
    : save_path_(std::move(save_path)), keep_image_(keep_image)
{
}

Recorder::~Recorder()
{
    if (part_fd_ >= 0)
        ::close(part_fd_);
}

void Recorder::begin()
{
    current_ = {};
    concluded_ = false;
}

std::uint16_t Recorder::prepare()
{
    if (!saving())
        return 0;
    part_fd_ = ::open(part_path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return part_fd_ >= 0 ? 0 : refusal::kEraseFailed;
}

std::uint16_t Recorder::store(std::uint8_t* unit, std::size_t whole, std::size_t partial)
{
    // Room for a full block and one partial sector, so `whole` must not exceed kSectorsPerBlock.
    // Stepping by kSectorWire while taking kSectorData leaves the CRCs out.
    iovec iov[kSectorsPerBlock + 1];
    int count = 0;
    std::uint8_t* p = unit;
    for (std::size_t i = 0; i < whole; ++i, p += kSectorWire)
        iov[count++] = {p, kSectorData};
    if (partial > 0)
        iov[count++] = {p, partial};
    // Copied before the write, because writev_all() may change the entries after a short write.
    if (keep_image_)
        for (int i = 0; i < count; ++i) {
            const auto* bytes = static_cast<const std::uint8_t*>(iov[i].iov_base);
            image_.insert(image_.end(), bytes, bytes + iov[i].iov_len);
        }
    if (saving() && writev_all(part_fd_, iov, count) != 0)
        return refusal::kWriteFailed;
    return 0;
}

std::uint16_t Recorder::publish()
{
    if (!saving())
        return 0;
    const int rc = ::close(part_fd_);
    // Cleared even when close() failed, so conclude() and the destructor do not close the same
    // number again.
    part_fd_ = -1;
    if (rc != 0 || std::rename(part_path().c_str(), save_path_.c_str()) != 0)
        return refusal::kWriteFailed;
    return 0;
}

void Recorder::conclude(bool completed)
{
    if (concluded_)
        return;
    concluded_ = true;
    if (part_fd_ >= 0)
        ::close(part_fd_);
    part_fd_ = -1;
    if (saving() && !completed)
        ::unlink(part_path().c_str());
    current_.completed = completed;
    std::lock_guard lock(mutex_);
    records_.push_back(current_);
    if (completed && keep_image_)
        last_image_ = std::move(image_);
    // Drops the bytes of a failed download, and makes a moved-from vector empty for the next one.
    image_ = {};
}

std::vector<DownloadRecord> Recorder::records() const
{
    std::lock_guard lock(mutex_);
    return records_;
}

std::vector<std::uint8_t> Recorder::last_image() const
{
    std::lock_guard lock(mutex_);
    return last_image_;
}

}  // namespace tovan::sim
