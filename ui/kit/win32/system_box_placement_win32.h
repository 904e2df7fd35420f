// The system's own boxes (the message box, the file dialog) place
// themselves, the message box in the middle of the screen; the kit's rule
// puts every modal box over its owner instead.
#pragma once
// Before <windows.h>, whose IDOK and IDCANCEL macros would take the names of
// the kit's constants.
#include "ui/kit/dialog.h"

#include <windows.h>

namespace tovan::kit {

// For the lifetime of the object, the first window this thread activates
// with `owner`'s window as its owner opens centred over the owner, on the
// owner's screen (ui/kit/modal_placement.h), and is centred again once if it
// has changed its size by the time its own loop runs. A hidden owner, or
// none, leaves the box where the system puts it.
class SystemBoxPlacement {
public:
    explicit SystemBoxPlacement(const Dialog* owner);
    ~SystemBoxPlacement();
    SystemBoxPlacement(const SystemBoxPlacement&) = delete;
    SystemBoxPlacement& operator=(const SystemBoxPlacement&) = delete;

    const Dialog* owner = nullptr;
    HWND box = nullptr;     // the window placed
    Size placed_size;       // its frame's size then
    UINT_PTR timer = 0;     // places it again from its own loop
    HHOOK hook = nullptr;
    SystemBoxPlacement* outer = nullptr;  // the placement this one nests in
};

}  // namespace tovan::kit
