// The running program's path on POSIX: the link /proc/self/exe.
#include "platform/program_path.h"

#include <sys/types.h>
#include <unistd.h>

namespace tovan {

std::string program_path()
{
    // readlink does not say how long the target is, so grow the buffer until
    // the answer fits with room to spare (a full buffer may be truncated).
    std::string buf(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0)
            return {};
        if (static_cast<size_t>(n) < buf.size()) {
            buf.resize(static_cast<size_t>(n));
            return buf;
        }
        buf.resize(buf.size() * 2);
    }
}

}  // namespace tovan
