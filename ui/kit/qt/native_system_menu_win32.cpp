// The real system menu on Windows.
#include "ui/kit/qt/native_system_menu.h"

#include <windows.h>

#include "platform/system_menu_win32.h"

namespace tovan::kit {

bool append_native_menu_item(QWidget& window, unsigned command, const char* text)
{
    // winId() creates the native window if there is none yet, so items can be appended before the
    // first show.
    return append_system_menu_item(reinterpret_cast<HWND>(window.winId()), command, text) == 0;
}

unsigned native_menu_command(const QByteArray& event_type, void* message)
{
    // Only under this event type does the pointer lead to a MSG.
    if (event_type != "windows_generic_MSG")
        return 0;
    const MSG* msg = static_cast<const MSG*>(message);
    return appended_system_command(msg->message, msg->wParam);
}

}  // namespace tovan::kit
