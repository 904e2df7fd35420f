// A dialog window's frame with the Qt backend, from the template's window
// style bits as the Win32 backend makes it from the same bits.
#pragma once
#include <Qt>

namespace tovan::kit {

// A caption (kCaption), and with the system menu (kSysMenu) its close box;
// never a minimise or maximise box, as no template asks for one.
Qt::WindowFlags window_flags(unsigned style);

}  // namespace tovan::kit
