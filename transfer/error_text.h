// Formats a message text with the platform error code in place of its "%d".
#pragma once
#include <string>

namespace tovan {

std::string format_error(const char* text_with_code, int code);

}  // namespace tovan
