// The application's main window and the queue drain of the dialog kit.
#pragma once

namespace tovan::kit {

class Dialog;

// The application's main window: the owner of windows given none, and of
// every message box and file dialog.
void set_main_window(Dialog* window);
Dialog* main_window();

// Handles every event waiting in the queue once, without the dialog keyboard
// handling: Tab, Enter and Esc do nothing here (a modal window opened from
// inside keeps its own). The window system's input is left to the event loop.
void drain_events();

}  // namespace tovan::kit
