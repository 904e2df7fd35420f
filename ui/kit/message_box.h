// The application's message box: the text, one OK button, the warning icon,
// the application's display name as caption, the main window as owner.
#pragma once
#include <string>

namespace tovan::kit {

void message_box(const std::string& text);

}  // namespace tovan::kit
