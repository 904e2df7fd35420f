// A file read on POSIX: a plain read-only descriptor, which no writer waits for.
#include "platform/shared_read_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovan {

struct SharedReadFile::Impl {
    int fd = -1;
    int error = 0;

    int fail(int code)
    {
        error = code;
        return -1;
    }
};

SharedReadFile::SharedReadFile() : impl_(std::make_unique<Impl>()) {}

SharedReadFile::~SharedReadFile()
{
    if (impl_->fd >= 0)
        ::close(impl_->fd);
}

int SharedReadFile::open(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return impl_->fail(errno);
    // A folder opens on Linux and fails only at the first read: say so now.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int code = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return impl_->fail(code);
    }
    impl_->fd = fd;
    return 0;
}

int SharedReadFile::read(char* data, std::size_t size, std::size_t& got)
{
    got = 0;
    for (;;) {
        const ssize_t n = ::read(impl_->fd, data, size);
        if (n >= 0) {
            got = static_cast<std::size_t>(n);
            return 0;
        }
        if (errno != EINTR)
            return impl_->fail(errno);
    }
}

int SharedReadFile::last_error() const
{
    return impl_->error;
}

}  // namespace tovan
