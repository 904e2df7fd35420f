// The main window's system-menu item on Windows: the about-box command
// appended to the real system menu, and recognising it among the window's
// system commands (WM_SYSCOMMAND). Plain Win32, for the desktop program's
// native-event hook.
#pragma once
#include <windows.h>

namespace tovan {

// The command number of the appended item.
inline constexpr UINT kSystemMenuAboutCommand = 0x0010;

// Appends a separator and the about item (string 101) to the window's system
// menu. 0, or -1 when the window has no system menu or the menu refused.
int append_about_item(HWND window);

// Whether a WM_SYSCOMMAND's wParam is the about command; the platform keeps
// the low four bits of a system command for itself.
bool is_about_command(WPARAM command);

}  // namespace tovan
