/*
 * Adds items to a window's system menu and picks their commands out of its messages.
 */
#include "platform/system_menu_win32.h"

#include <string>

#include "platform/windows_text.h"

namespace tovan {

int append_system_menu_item(HWND window, UINT command, const char* text)
{
    // FALSE asks for the window's own copy of the menu, which may be changed; TRUE would reset it.
    const HMENU menu = ::GetSystemMenu(window, FALSE);
    if (menu == nullptr)
        return -1;
    if (!text)
        return ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr) ? 0 : -1;
    std::wstring item;
    if (wide_from_utf8(text, item) != 0 || item.empty())
        return -1;
    return ::AppendMenuW(menu, MF_STRING, command, item.c_str()) ? 0 : -1;
}

UINT appended_system_command(UINT message, WPARAM wparam)
{
    if (message != WM_SYSCOMMAND)
        return 0;
    // 0x0123 becomes 0x0120, so an appended command needs its low four bits clear to be
    // recognised.
    const UINT command = static_cast<UINT>(wparam & 0xFFF0);
    return command < 0xF000 ? command : 0;
}

}  // namespace tovan
