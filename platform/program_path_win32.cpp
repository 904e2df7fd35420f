// The running program's path on Windows, from GetModuleFileNameW, as UTF-8.
#include "platform/program_path.h"

#include <windows.h>

#include "platform/windows_text.h"

namespace tovan {

std::string program_path()
{
    // GetModuleFileNameW truncates a path that does not fit and then fills
    // the buffer to the last character: grow it until the answer is shorter.
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0)
            return {};
        if (n < buf.size()) {
            buf.resize(n);
            break;
        }
        if (buf.size() >= 32768)  // longer than any Windows path
            return {};
        buf.resize(buf.size() * 2);
    }
    std::string path;
    if (utf8_from_wide(buf, path) != 0)
        return {};
    return path;
}

}  // namespace tovan
