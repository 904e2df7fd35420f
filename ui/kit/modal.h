// Modal runs and the queue drain of the dialog kit. Tests answer every modal
// window through a hook instead of a person.
#pragma once
#include <QDialog>
#include <functional>

namespace tovan::kit {

// The application's main window: the owner of windows given none.
void set_main_window(QWidget* window);
QWidget* main_window();

// When set, run_modal() shows the window and hands it to the hook instead of
// running its loop; what the hook leaves open is cancelled.
using ModalHook = std::function<void(QDialog&)>;
void set_modal_hook(ModalHook hook);

// Runs a window modally; its result (QDialog::Accepted or the dialog's own).
int run_modal(QDialog& dialog);

// Handles every event waiting in the queue once, without the dialog keyboard
// handling: Tab, Enter and Esc do nothing here (a modal window opened from
// inside keeps its own). The window system's input is left to the event loop.
void drain_events();

}  // namespace tovan::kit
