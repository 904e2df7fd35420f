// The update image on POSIX. Each open holds a shared advisory lock
// (flock) until it closes: readers, in this program or another, share the
// file; a writer that takes the exclusive lock is kept out while they read,
// and keeps them out while it writes. A writer that takes no lock is not
// kept out.
#include "platform/image_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace tovan {

const int kImageNotRegularFile = ENOTSUP;
const int kImageBeingWritten = EWOULDBLOCK;
const int kImageLongerThanLength = EFBIG;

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
        code = kImageNotRegularFile;
    else if (::fcntl(fd, F_SETFL, 0) != 0)
        code = errno;
    else if (::flock(fd, LOCK_SH | LOCK_NB) != 0)  // a writer's exclusive lock leaves EWOULDBLOCK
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

int ImageFile::read_end()
{
    std::uint8_t beyond = 0;
    for (;;) {
        const ssize_t n = ::read(impl_->fd, &beyond, 1);
        if (n == 0)
            return 0;
        if (n > 0)
            return impl_->fail(kImageLongerThanLength);
        if (errno != EINTR)
            return impl_->fail(errno);
    }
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
