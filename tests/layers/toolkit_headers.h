// The headers of a GUI toolkit, by the name the layer rule gives them:
//     <Q*>         every Qt header: <QDialog>, <QtWidgets/QDialog>, <Qt>
//     <windows.h>  the Windows API, windowing included: the OS layer and the
//                  Win32 backend reach it, nothing between them
//     <win32-gui>  the Windows GUI headers beyond it: <commctrl.h>,
//                  <commdlg.h>, <gdiplus.h> and the like
// Windows names compare without case, as Windows finds them.
#pragma once
#include <string>
#include <string_view>

namespace tovan::layers {

// The toolkit name of what an `#include <...>` holds; empty for any other
// header (the standard library, POSIX, the rest of the Windows API).
std::string toolkit_of(std::string_view header);

}  // namespace tovan::layers
