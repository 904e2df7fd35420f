// The window's own system menu, where the platform keeps one that a program
// can add to (Windows). Elsewhere the kit's menu stands in for it.
#pragma once
#include <QByteArray>
#include <QWidget>

namespace tovan::kit {

// Appends an item (a separator when the text is null) to the window's native
// system menu; false where there is none to add to.
[[nodiscard]] bool append_native_menu_item(QWidget& window, unsigned command, const char* text);

// The command of an appended item that a native window message carries; 0 for
// any other message.
unsigned native_menu_command(const QByteArray& event_type, void* message);

}  // namespace tovan::kit
