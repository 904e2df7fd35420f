// The update image on POSIX.
#include "transfer/image_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovan {

struct ImageFile::Impl {
    int fd = -1;
    int error = 0;
    bool truncated = false;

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
    else if (::flock(fd, LOCK_EX | LOCK_NB) != 0)  // no sharing while we hold it
        code = errno;
    else if (::fcntl(fd, F_SETFL, 0) != 0)
        code = errno;
    if (code != 0) {
        ::close(fd);
        return impl_->fail(code);
    }
    impl_->fd = fd;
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
