// The application's message box: the text, one OK button, the warning icon,
// the application's display name as caption, the main window as owner.
#pragma once
#include <string>

namespace tovan::kit {

// The display name that captions every message box. Kept here, not given to
// the toolkit: the window system would append it to every dialog's caption.
void set_application_name(const std::string& name);

void message_box(const std::string& text);

}  // namespace tovan::kit
