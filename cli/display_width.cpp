#include "cli/display_width.h"

#include <cstdint>

namespace tovan::cli {
namespace {

// The wide and full-width blocks of Unicode's East Asian width property.
bool is_wide(std::uint32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x20000 && c <= 0x3FFFD);
}

// The character that starts at `i`, and where the next one starts. A byte
// that starts no UTF-8 character counts as a character of its own.
std::uint32_t next_character(std::string_view text, std::size_t& i)
{
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length == 1 || i + length > text.size()) {
        ++i;
        return lead;
    }
    std::uint32_t c = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k)
        c = (c << 6) | (byte(i + k) & 0x3F);
    i += length;
    return c;
}

}  // namespace

unsigned display_width(std::string_view text)
{
    unsigned columns = 0;
    for (std::size_t i = 0; i < text.size();)
        columns += is_wide(next_character(text, i)) ? 2 : 1;
    return columns;
}

std::string fit_columns(const std::string& line, unsigned columns)
{
    unsigned used = 0;
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t start = i;
        used += is_wide(next_character(line, i)) ? 2 : 1;
        if (used > columns)
            return line.substr(0, start);
    }
    return line;
}

}  // namespace tovan::cli
