// The system's message box places itself in the middle of the screen; the
// kit's rule puts every modal box over its owner instead.
#pragma once
#include <windows.h>

namespace tovan::kit {

class Dialog;

// For the lifetime of the object, the first window this thread activates
// with `owner`'s window as its owner opens centred over the owner, on the
// owner's screen (ui/kit/modal_placement.h). A hidden owner, or none, leaves
// the box where the system puts it.
class SystemBoxPlacement {
public:
    explicit SystemBoxPlacement(const Dialog* owner);
    ~SystemBoxPlacement();
    SystemBoxPlacement(const SystemBoxPlacement&) = delete;
    SystemBoxPlacement& operator=(const SystemBoxPlacement&) = delete;

    const Dialog* owner = nullptr;
    bool placed = false;
    HHOOK hook = nullptr;
    SystemBoxPlacement* outer = nullptr;  // the placement this one nests in
};

}  // namespace tovan::kit
