// Modal runs of the Qt backend. Tests answer every modal window through a
// hook instead of a person.
#pragma once
#include <QDialog>
#include <functional>

namespace tovan::kit {

// When set, run_modal() shows the window and hands it to the hook instead of
// running its loop; what the hook leaves open is cancelled.
using ModalHook = std::function<void(QDialog&)>;
void set_modal_hook(ModalHook hook);

// The main window's widget, or null: the owner of the toolkit's own boxes.
QWidget* main_widget();

// Runs a window modally; its result (QDialog::Accepted or the dialog's own).
int run_modal(QDialog& dialog);

}  // namespace tovan::kit
