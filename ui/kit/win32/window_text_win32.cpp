/*
 * Reads the text into a UTF-16 buffer with room for the terminating null, then cuts it to the
 * length copied.
 */
#include "ui/kit/win32/window_text_win32.h"

#include "platform/windows_text.h"

namespace tovan::kit {

std::string window_text(HWND window)
{
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return utf8_from_wide(text);
}

}  // namespace tovan::kit
