// The real system menu of a window on Windows: items appended to it, and
// their commands recognised among the window's system commands
// (WM_SYSCOMMAND). Plain Win32, for both dialog backends.
#pragma once
#include <windows.h>

namespace tovan {

// Appends an item with this command and UTF-8 text, or a separator when the
// text is null, at the end of the window's system menu. 0, or -1 when the
// window has no system menu or the menu refused.
[[nodiscard]] int append_system_menu_item(HWND window, UINT command, const char* text);

// The command of an appended item that a window message carries; 0 for any
// other message. The platform's own commands start at 0xF000 and it keeps the
// low four bits of every system command for itself.
UINT appended_system_command(UINT message, WPARAM wparam);

}  // namespace tovan
