// Port claims on POSIX: flock on a lock file named after the device node the
// port leads to. The holder unlinks its file before it lets go, so a claimant
// that opened the file just before checks, once locked, that its file is
// still the one at the path, and tries again if not.
#include "platform/port_claim.h"

#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovan {
namespace {

// Every user of the machine can write there, and a reboot empties it.
std::string lock_folder()
{
    if (::access("/run/lock", W_OK | X_OK) == 0)
        return "/run/lock";
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    return ec ? "/tmp" : temp.string();
}

// The device node the path leads to, links resolved.
std::string node_of(const std::string& device_path)
{
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(device_path, ec);
    return ec ? device_path : canonical.string();
}

// Opens the lock file, making it when missing, writable by every user so
// that anyone's station can record itself in it after a crash left it.
int open_lock(const std::string& path)
{
    for (;;) {
        const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT)
            return fd;
        const int made = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (made >= 0) {
            (void)::fchmod(made, 0666);
            return made;
        }
        if (errno != EEXIST)
            return -1;
    }
}

bool still_at_path(int fd, const std::string& path)
{
    struct stat open_file {}, named {};
    return ::fstat(fd, &open_file) == 0 && ::stat(path.c_str(), &named) == 0 && named.st_dev == open_file.st_dev &&
           named.st_ino == open_file.st_ino;
}

PortHolder holder_in(int fd)
{
    char record[512];
    const ssize_t got = ::pread(fd, record, sizeof record, 0);
    return got > 0 ? claimant_of(std::string(record, static_cast<std::size_t>(got))) : PortHolder{};
}

}  // namespace

struct PortClaim::Impl {
    int fd = -1;
    std::string path;
};

PortClaim::PortClaim() : impl_(std::make_unique<Impl>()) {}

PortClaim::~PortClaim()
{
    if (impl_->fd < 0)
        return;
    // Unlinked while still locked: a station waiting on this file finds it
    // gone from the path and opens the path anew.
    (void)::unlink(impl_->path.c_str());
    ::close(impl_->fd);
}

int PortClaim::claim(const std::string& device_path, Failure& failure)
{
    const std::string path = lock_folder() + "/" + claim_name(node_of(device_path));
    for (;;) {
        const int fd = open_lock(path);
        if (fd < 0) {
            failure = failure_of(errno);
            return -1;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int code = errno;
            failure = code == EWOULDBLOCK ? claim_held(code, holder_in(fd)) : failure_of(code);
            ::close(fd);
            return -1;
        }
        if (!still_at_path(fd, path)) {
            ::close(fd);
            continue;
        }
        const std::string record = claimant_record(static_cast<int>(::getpid()));
        if (::ftruncate(fd, 0) == 0)
            (void)::pwrite(fd, record.data(), record.size(), 0);
        impl_->fd = fd;
        impl_->path = path;
        return 0;
    }
}

}  // namespace tovan
