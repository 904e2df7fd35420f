// The application's message boxes: the text, the application's display name
// as caption, the main window as owner. A notice has one OK button and the
// warning icon; a question Yes and No, with No the default and Esc's answer.
#pragma once
#include <string>

namespace tovan::kit {

// The display name that captions every message box. Kept here, not given to
// the toolkit: the window system would append it to every dialog's caption.
void set_application_name(const std::string& name);

void message_box(const std::string& text);
// True only when Yes is chosen.
[[nodiscard]] bool ask_yes_no(const std::string& text);

}  // namespace tovan::kit
