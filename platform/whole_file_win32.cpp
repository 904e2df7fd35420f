/*
 * Creates or empties the file at the path, turned into wide text first, and writes the bytes in
 * pieces until none are left.
 */
#include "platform/whole_file.h"

#include <windows.h>

#include "platform/windows_text.h"

namespace tovan {

int write_whole_file(const std::string& path, std::string_view bytes, int& error)
{
    std::wstring wide;
    if (wide_from_utf8(path, wide) != 0) {
        error = ERROR_NO_UNICODE_TRANSLATION;
        return -1;
    }
    const HANDLE handle =
        ::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = static_cast<int>(::GetLastError());
        return -1;
    }
    while (!bytes.empty()) {
        DWORD written = 0;
        // WriteFile counts in 32 bits; at most 1 GiB is asked at once, so 2.5 GiB takes at least
        // three rounds.
        const DWORD ask = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
        if (!::WriteFile(handle, bytes.data(), ask, &written, nullptr)) {
            // Kept before CloseHandle, which may change it.
            error = static_cast<int>(::GetLastError());
            ::CloseHandle(handle);
            return -1;
        }
        bytes.remove_prefix(written);
    }
    ::CloseHandle(handle);
    return 0;
}

}  // namespace tovan
