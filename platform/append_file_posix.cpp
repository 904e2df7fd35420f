// Appending on POSIX: O_APPEND puts every write at the end, even with other
// programs appending; fsync then puts it on the disk. flock is the lock that
// programs appending to the same log take turns under.
#include "platform/append_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovan {

struct AppendFile::Impl {
    std::string path;
    int fd = -1;
    bool regular = false;
    int error = 0;

    int fail(int code)
    {
        error = code;
        return -1;
    }

    // Opens `path` in place of the file open now. 0, or -1 with the reason.
    int open_path()
    {
        const int opened = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (opened < 0)
            return fail(errno);
        struct stat st {};
        if (::fstat(opened, &st) != 0) {
            const int code = errno;
            ::close(opened);
            return fail(code);
        }
        if (fd >= 0)
            ::close(fd);
        fd = opened;
        regular = S_ISREG(st.st_mode);
        return 0;
    }

    // Whether the open file is the one at `other`: the same device and
    // inode; with `linked`, also still linked (a file deleted while open
    // keeps its inode but has no link left).
    bool is_at(const std::string& other, bool linked) const
    {
        struct stat open_file {}, named {};
        return ::fstat(fd, &open_file) == 0 && (!linked || open_file.st_nlink > 0) &&
               ::stat(other.c_str(), &named) == 0 && named.st_dev == open_file.st_dev &&
               named.st_ino == open_file.st_ino;
    }

    // Writes all of `text` at the end and flushes it. 0, or -1 with the reason.
    int write_all(const std::string& text)
    {
        // A regular file takes the whole write; a write cut short (the disk
        // filled up) goes on with the rest, which then fails with the reason.
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return fail(errno);
            }
            done += static_cast<std::size_t>(n);
        }
        if (::fsync(fd) != 0 && errno != EINVAL)  // EINVAL: a device that keeps nothing to flush
            return fail(errno);
        return 0;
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
    impl_->path = path;
    return impl_->open_path();
}

int AppendFile::lock(bool& reopened)
{
    reopened = !impl_->is_at(impl_->path, true);
    if (reopened && impl_->open_path() != 0)
        return -1;
    while (::flock(impl_->fd, LOCK_EX) != 0) {
        if (errno != EINTR)
            return impl_->fail(errno);
    }
    return 0;
}

void AppendFile::unlock()
{
    ::flock(impl_->fd, LOCK_UN);
}

bool AppendFile::regular() const
{
    return impl_->regular;
}

int AppendFile::length(std::uint64_t& length)
{
    struct stat st {};
    if (::fstat(impl_->fd, &st) != 0)
        return impl_->fail(errno);
    length = static_cast<std::uint64_t>(st.st_size);
    return 0;
}

int AppendFile::read_at(std::uint64_t offset, char* data, std::size_t size, std::size_t& got)
{
    got = 0;
    while (got < size) {
        const ssize_t n = ::pread(impl_->fd, data + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return impl_->fail(errno);
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return 0;
}

bool AppendFile::is_file_at(const std::string& path) const
{
    return impl_->is_at(path, false);
}

int AppendFile::write_whole(const std::string& text)
{
    return impl_->write_all(text);
}

void AppendFile::cut_back(std::uint64_t length)
{
    while (::ftruncate(impl_->fd, static_cast<off_t>(length)) != 0 && errno == EINTR) {
    }
}

int AppendFile::last_error() const
{
    return impl_->error;
}

}  // namespace tovan
