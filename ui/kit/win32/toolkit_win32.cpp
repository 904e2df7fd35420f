#include "ui/kit/toolkit.h"

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

namespace tovan::kit {

// The common controls (the progress bar's class among them) and COM for the
// file dialog's shell parts, for the program's life. The manifest makes the
// program DPI-aware and picks version 6 of the common controls.
struct Toolkit::State {
    State()
    {
        INITCOMMONCONTROLSEX controls{};
        controls.dwSize = sizeof controls;
        controls.dwICC = ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS;
        ::InitCommonControlsEx(&controls);
        com_ready = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
    }
    ~State()
    {
        if (com_ready)
            ::CoUninitialize();
    }
    bool com_ready = false;
};

Toolkit::Toolkit(int, char**) : state_(std::make_unique<State>()) {}

Toolkit::~Toolkit() = default;

}  // namespace tovan::kit
