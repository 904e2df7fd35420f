/*
 * Takes the about entry's text from UTF-8 to wide characters for the menu, and matches its later
 * command by the number both functions share.
 */
#include "app/system_menu_win32.h"

#include <string>

#include "res/texts.h"
#include "transfer/windows_text.h"

namespace tovan {

int append_about_item(HWND window)
{
    const HMENU menu = ::GetSystemMenu(window, FALSE);
    if (menu == nullptr)
        return -1;
    std::wstring item;
    if (wide_from_utf8(text::kSysMenuAbout, item) != 0 || item.empty())
        return -1;
    if (!::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr) ||
        !::AppendMenuW(menu, MF_STRING, kSystemMenuAboutCommand, item.c_str()))
        return -1;
    return 0;
}

bool is_about_command(WPARAM command)
{
    // Masking clears the low four bits, so 0x0013 still matches 0x0010.
    return (command & 0xFFF0) == kSystemMenuAboutCommand;
}

}  // namespace tovan
