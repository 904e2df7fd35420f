// The update image on POSIX.
#include "platform/image_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace tovan {

namespace {

// The lock that keeps other programs out of an open image is taken once per
// program and file: several downloads in this program may read the same
// image at once, each through its own descriptor. A duplicate of the first
// descriptor keeps the lock until the last reader closes.
using FileKey = std::pair<dev_t, ino_t>;
struct ProgramLock {
    int keeper = -1;
    unsigned readers = 0;
};
std::mutex g_locks_mutex;

std::map<FileKey, ProgramLock>& program_locks()
{
    static std::map<FileKey, ProgramLock> locks;
    return locks;
}

// 0, or -1 with errno.
int take_program_lock(int fd, const FileKey& key)
{
    std::lock_guard guard(g_locks_mutex);
    auto& locks = program_locks();
    if (auto it = locks.find(key); it != locks.end()) {
        ++it->second.readers;
        return 0;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return -1;
    const int keeper = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (keeper < 0)
        return -1;
    locks.emplace(key, ProgramLock{keeper, 1});
    return 0;
}

void release_program_lock(const FileKey& key)
{
    std::lock_guard guard(g_locks_mutex);
    auto& locks = program_locks();
    if (auto it = locks.find(key); it != locks.end() && --it->second.readers == 0) {
        ::close(it->second.keeper);
        locks.erase(it);
    }
}

}  // namespace

struct ImageFile::Impl {
    int fd = -1;
    int error = 0;
    bool truncated = false;
    FileKey key{};

    int fail(int code)
    {
        error = code;
        return -1;
    }
};

ImageFile::ImageFile() : impl_(std::make_unique<Impl>()) {}

ImageFile::~ImageFile()
{
    close();
}

int ImageFile::open(const std::string& path)
{
    close();
    // Non-blocking, so that naming a FIFO cannot hang the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return impl_->fail(errno);
    struct stat st {};
    int code = 0;
    if (::fstat(fd, &st) != 0)
        code = errno;
    else if (S_ISDIR(st.st_mode))
        code = EISDIR;
    else if (!S_ISREG(st.st_mode))
        code = EINVAL;
    else if (::fcntl(fd, F_SETFL, 0) != 0)
        code = errno;
    else if (take_program_lock(fd, {st.st_dev, st.st_ino}) != 0)  // no other program while we hold it
        code = errno;
    if (code != 0) {
        ::close(fd);
        return impl_->fail(code);
    }
    impl_->fd = fd;
    impl_->key = {st.st_dev, st.st_ino};
    return 0;
}

int ImageFile::length(std::uint64_t& bytes)
{
    struct stat st {};
    if (::fstat(impl_->fd, &st) != 0)
        return impl_->fail(errno);
    bytes = static_cast<std::uint64_t>(st.st_size);
    return 0;
}

int ImageFile::read_exact(std::uint8_t* buffer, std::size_t count)
{
    return read_pieces(buffer, 1, count, count);
}

int ImageFile::read_pieces(std::uint8_t* first, std::size_t count, std::size_t size, std::size_t stride)
{
    if (size == 0)
        return 0;
    std::vector<iovec> pieces(count);
    for (std::size_t i = 0; i < count; ++i)
        pieces[i] = {first + i * stride, size};
    // A read may end inside a piece: go on from where it stopped.
    std::size_t next = 0;
    while (next < count) {
        const int batch = static_cast<int>(std::min<std::size_t>(count - next, IOV_MAX));
        const ssize_t n = ::readv(impl_->fd, pieces.data() + next, batch);
        if (n == 0) {
            impl_->truncated = true;
            return -1;
        }
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return impl_->fail(errno);
        }
        for (std::size_t left = static_cast<std::size_t>(n); left > 0;) {
            iovec& piece = pieces[next];
            const std::size_t taken = std::min(left, piece.iov_len);
            piece.iov_base = static_cast<std::uint8_t*>(piece.iov_base) + taken;
            piece.iov_len -= taken;
            left -= taken;
            if (piece.iov_len == 0)
                ++next;
        }
    }
    return 0;
}

void ImageFile::close()
{
    if (impl_->fd >= 0) {
        ::close(impl_->fd);
        impl_->fd = -1;
        release_program_lock(impl_->key);
    }
}

bool ImageFile::truncated() const
{
    return impl_->truncated;
}

int ImageFile::last_error() const
{
    return impl_->error;
}

}  // namespace tovan
