/*
 * Creates or empties the file, then writes in a loop, since one write may take only part of the
 * bytes.
 */
#include "platform/whole_file.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace tovan {

int write_whole_file(const std::string& path, std::string_view bytes, int& error)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Kept before close(), which may set errno anew.
            error = errno;
            ::close(fd);
            return -1;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    // A late write error can first show here.
    if (::close(fd) != 0) {
        error = errno;
        return -1;
    }
    return 0;
}

}  // namespace tovan
