/*
 * Sorts Windows error codes into the same kinds as on POSIX, and fetches the system's text for a
 * code as UTF-8.
 */
#include "platform/system_error.h"

#include <windows.h>

#include "platform/windows_text.h"

namespace tovan {

ErrorKind classify_error(int code)
{
    switch (static_cast<DWORD>(code)) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ErrorKind::Missing;
    // A port that another program holds is refused as access denied.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return ErrorKind::Held;
    case ERROR_INVALID_HANDLE:
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED: return ErrorKind::NotSerial;
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_COMMAND:
    case ERROR_GEN_FAILURE:
    case ERROR_OPERATION_ABORTED: return ErrorKind::Gone;
    case ERROR_TOO_MANY_OPEN_FILES: return ErrorKind::TooManyOpen;
    default: return ErrorKind::Other;
    }
}

// Sorts as Held, like access denied, but names the cause more exactly.
int port_busy_code() { return ERROR_SHARING_VIOLATION; }
int not_serial_code() { return ERROR_NOT_SUPPORTED; }

std::string error_description(int code)
{
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in `text`, hence
    // the cast of a pointer's address and the LocalFree below. IGNORE_INSERTS leaves marks such as
    // %1 alone, since no arguments are passed for them.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::string utf8;
    if (length != 0 && text) {
        std::wstring wide(text, length);
        // System messages end in a line break, which would split the line they are put into.
        while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' '))
            wide.pop_back();
        utf8 = utf8_from_wide(wide);
    }
    if (text)
        ::LocalFree(text);
    // A code without a system text, or whose text converts to nothing, still gives its number,
    // such as "error 99999".
    return utf8.empty() ? "error " + std::to_string(code) : utf8;
}

}  // namespace tovan
