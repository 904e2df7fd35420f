// The settings file on POSIX: UTF-8 text, replaced through a temporary file
// and a rename.
#include "platform/settings_io.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovan::settings_io {

const char kLineEnd[] = "\n";
const int kNoSettingsFile = EINVAL;

namespace {

bool write_all(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes go to the file a symbolic link points at, so the link survives.
std::string resolve_target(const std::string& path)
{
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return path;
    std::string resolved(real);
    std::free(real);
    return resolved;
}

bool is_settings_file(const struct stat& st)
{
    return S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= kMaxSettingsBytes;
}

// Whether the file at `target` may be replaced: 0 with its mode, or with
// none when there is no such file yet; else the error code (kNoSettingsFile
// for what is no settings file). The system answers whether the user may write it by
// opening it for writing (without waiting, and without changing it); a file
// without any write permission is read-only for everyone, root included, as
// the read-only attribute is on Windows (EACCES).
int check_target(const std::string& target, std::optional<mode_t>& mode)
{
    mode.reset();
    const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? 0 : errno;
    struct stat st {};
    int code = 0;
    if (::fstat(fd, &st) != 0)
        code = errno;
    else if (!is_settings_file(st))
        code = kNoSettingsFile;
    else if ((st.st_mode & 0222) == 0)
        code = EACCES;
    ::close(fd);
    if (code == 0)
        mode = st.st_mode;
    return code;
}

}  // namespace

ReadResult read_file(const std::string& path, std::string& out)
{
    out.clear();
    // Non-blocking, so that a FIFO cannot hang the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Error;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && is_settings_file(st);

    // Read straight into the string, at most one byte beyond the limit: a
    // file that grew past it meanwhile is no settings file either.
    size_t used = 0;
    while (ok) {
        if (used == out.size())
            out.resize(std::min<size_t>(used + static_cast<size_t>(st.st_size) + 4096, kMaxSettingsBytes + 1));
        const ssize_t n = ::read(fd, out.data() + used, out.size() - used);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        used += static_cast<size_t>(n);
        ok = used <= kMaxSettingsBytes;
    }
    ::close(fd);
    if (!ok) {
        out.clear();
        return ReadResult::Error;
    }
    out.resize(used);
    return ReadResult::Ok;
}

// A new file gets the usual 0666 less the umask.
int replace_file(const std::string& path, const std::string& data, int& error)
{
    static std::atomic<unsigned> counter{0};

    const std::string target = resolve_target(path);
    std::optional<mode_t> old_mode;
    error = check_target(target, old_mode);
    if (error != 0)
        return -1;

    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);

    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = folder + ".tovan-settings." + std::to_string(::getpid()) + "." +
              std::to_string(counter.fetch_add(1));
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        error = errno;
        return -1;
    }

    bool ok = write_all(fd, data);
    if (ok && old_mode)
        ok = ::fchmod(fd, *old_mode & 07777) == 0;
    if (ok)
        ok = ::fsync(fd) == 0;
    if (!ok)
        error = errno;
    if (::close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return -1;
    }

    // Make the rename itself durable; the new contents are in place already,
    // so a failure here does not fail the write.
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return 0;
}

int to_file_text(const std::string& utf8, std::string& out)
{
    out = utf8;
    return 0;
}

std::string from_file_text(const std::string& bytes)
{
    return bytes;
}

}  // namespace tovan::settings_io
