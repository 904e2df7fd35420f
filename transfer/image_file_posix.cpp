// The update image on POSIX.
#include "transfer/image_file.h"

#include <cerrno>
#include <map>
#include <mutex>
#include <utility>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(impl_->fd, buffer + done, count - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n == 0) {
            impl_->truncated = true;
            return -1;
        } else if (errno != EINTR) {
            return impl_->fail(errno);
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
