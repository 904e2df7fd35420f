// Modal runs of the Win32 backend and the test seam that answers them. Tests
// take every modal window (the kit's dialogs, message boxes, the file
// dialog) through a hook instead of a person.
#pragma once
#include <functional>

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
// thread (a message box, the file dialog) goes to the modal hook, when one
// is set.
class SystemBoxWatch {
public:
    SystemBoxWatch();
    ~SystemBoxWatch();
    SystemBoxWatch(const SystemBoxWatch&) = delete;
    SystemBoxWatch& operator=(const SystemBoxWatch&) = delete;

    HWND box = nullptr;       // the window taken
    UINT_PTR timer = 0;       // hands it to the hook from the box's own loop
    HHOOK hook = nullptr;
};

// The kit marks its own dialogs so that a watch does not take them.
void mark_kit_window(HWND window, bool mark);
bool is_kit_window(HWND window);

}  // namespace tovan::kit
