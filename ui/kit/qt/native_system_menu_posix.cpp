// No window system here lets a program add to a window's system menu.
#include "ui/kit/qt/native_system_menu.h"

namespace tovan::kit {

bool append_native_menu_item(QWidget&, unsigned, const char*)
{
    return false;
}

unsigned native_menu_command(const QByteArray&, void*)
{
    return 0;
}

}  // namespace tovan::kit
