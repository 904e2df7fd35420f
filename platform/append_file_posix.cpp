// Appending on POSIX: O_APPEND puts every write at the end, even with other
// programs appending; fsync then puts it on the disk.
#include "platform/append_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovan {

struct AppendFile::Impl {
    int fd = -1;
    int error = 0;

    int fail(int code)
    {
        error = code;
        return -1;
    }
};

AppendFile::AppendFile() : impl_(std::make_unique<Impl>()) {}

AppendFile::~AppendFile()
{
    if (impl_->fd >= 0)
        ::close(impl_->fd);
}

int AppendFile::open(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return impl_->fail(errno);
    impl_->fd = fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return impl_->fail(errno);
    length_at_open_ = static_cast<std::uint64_t>(st.st_size);
    char last = '\n';
    if (st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) != 1)
        return impl_->fail(errno);
    ended_whole_ = last == '\n';
    return 0;
}

int AppendFile::append(const std::string& text)
{
    // A regular file takes the whole write; a write cut short (the disk
    // filled up) goes on with the rest, which then fails with the reason.
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(impl_->fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return impl_->fail(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(impl_->fd) != 0 && errno != EINVAL)  // EINVAL: a device that keeps nothing to flush
        return impl_->fail(errno);
    return 0;
}

int AppendFile::last_error() const
{
    return impl_->error;
}

}  // namespace tovan
