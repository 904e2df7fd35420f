/*
 * Puts a platform error code in place of the first "%d" of a message; a text without one comes
 * back unchanged.
 */
#include "transfer/error_text.h"

#include <string_view>

namespace tovan {

std::string format_error(const char* text_with_code, int code)
{
    std::string_view text(text_with_code);
    const auto at = text.find("%d");
    if (at == std::string_view::npos)
        return std::string(text);
    std::string out(text.substr(0, at));
    out += std::to_string(code);
    out += text.substr(at + 2);
    return out;
}

}  // namespace tovan
