// Modal runs of the Win32 backend and the test seam that answers them. Tests
// take every modal window (the kit's dialogs, message boxes, the file
// dialog) through a hook instead of a person.
#pragma once
#include <functional>

// Before <windows.h>, whose IDOK and IDCANCEL macros would take the names of
// the kit's constants.
#include "ui/kit/dialog.h"

#include <windows.h>

namespace tovan::kit {

// When set, each modal window is handed to the hook once shown; the hook
// answers the real window (clicks, texts, posted keys). The kit's dialogs
// then handle what the hook posted to them; what the hook leaves open is
// cancelled.
using ModalHook = std::function<void(HWND)>;
void set_modal_hook(ModalHook hook);

// Runs a kit dialog modally until `ended` turns true: its owner disabled
// meanwhile, the dialog keyboard (Tab, Enter, Esc) by the system's dialog
// manager. `cancel` is what the hook leaves open gets.
void run_modal(HWND dialog, const bool& ended, const std::function<void()>& cancel);

// For the lifetime of the object, the first system dialog shown on this
// thread (a message box, the file dialog): opens centred over `owner` on the
// owner's screen (ui/kit/modal_placement.h), and is centred again once if it
// has changed its size by the time its own loop runs; a hidden owner, or
// none, leaves it where the system puts it. Then it goes to the modal hook,
// when one is set.
class SystemBoxWatch {
public:
    explicit SystemBoxWatch(const Dialog* owner);
    ~SystemBoxWatch();
    SystemBoxWatch(const SystemBoxWatch&) = delete;
    SystemBoxWatch& operator=(const SystemBoxWatch&) = delete;

    const Dialog* owner = nullptr;
    HWND box = nullptr;       // the window taken
    bool placed = false;      // placed over the owner when it was taken
    Size placed_size;         // its frame's size then
    UINT_PTR timer = 0;       // places it again and hands it to the hook from its own loop
    HHOOK hook = nullptr;
};

// The kit marks its own dialogs so that a watch does not take them.
void mark_kit_window(HWND window, bool mark);
bool is_kit_window(HWND window);

}  // namespace tovan::kit
