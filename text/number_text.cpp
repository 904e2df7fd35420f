#include "text/number_text.h"

#include <charconv>

namespace tovan {

std::string fixed_text(double value, int decimals)
{
    // The longest double in fixed form: 309 digits before the point.
    char text[400];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return error == std::errc{} ? std::string(text, end) : std::string();
}

}  // namespace tovan
