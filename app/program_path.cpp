#include "app/program_path.h"

#if defined(__linux__)
#include <sys/types.h>
#include <unistd.h>
#endif

namespace tovan {

std::string program_path()
{
#if defined(__linux__)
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
#else
    return {};
#endif
}

std::string settings_path_for(const std::string& program_path)
{
    // No program path means no known folder: give no settings path rather
    // than one relative to whatever the working folder happens to be.
    if (program_path.empty())
        return {};

    // Both separators count, so a Windows-style path splits the same way.
    const size_t sep = program_path.find_last_of("/\\");
    const size_t name_start = sep == std::string::npos ? 0 : sep + 1;
    const size_t dot = program_path.rfind('.');
    if (dot == std::string::npos || dot < name_start)
        return program_path + ".ini";
    return program_path.substr(0, dot + 1) + "ini";
}

}  // namespace tovan
