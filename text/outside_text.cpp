/*
 * Walks text that may hold any bytes, one UTF-8 sequence at a time, and decides for each whether
 * it passes or is escaped. The length check is the base: 0 marks a byte that starts no valid
 * sequence, which is then escaped alone so that reading resumes at the next byte. The column count
 * and the line joining work on plain bytes and validate nothing.
 */
#include "text/outside_text.h"

namespace tovan {
namespace {

void append_hex(std::string& out, unsigned char byte)
{
    static const char digits[] = "0123456789abcdef";
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 15];
}

}  // namespace

// Expects one whole, valid sequence. The second byte is then at least 0x80, so only the upper
// bound is tested.
bool c1_control(std::string_view character)
{
    return character.size() == 2 && static_cast<unsigned char>(character[0]) == 0xC2 &&
           static_cast<unsigned char>(character[1]) <= 0x9F;
}

std::size_t utf8_length(std::string_view s)
{
    // Reads without a bounds check, so `s` must not be empty; later bytes are read only after
    // cont() has found them present.
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const auto cont = [&](std::size_t i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
    const unsigned char c = b(0);
    if (c < 0x80)
        return 1;
    // C0 and C1 are left out because they could only start overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF)
        return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(1) || !cont(2))
            return 0;
        // E0 9F BF would spell U+07FF, which fits two bytes; ED A0 80 would be U+D800.
        if ((c == 0xE0 && b(1) < 0xA0) || (c == 0xED && b(1) > 0x9F))
            return 0;  // overlong, or a surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3))
            return 0;
        // F0 8F BF BF would spell U+FFFF, which fits three bytes; F4 90 80 80 would be U+110000.
        if ((c == 0xF0 && b(1) < 0x90) || (c == 0xF4 && b(1) > 0x8F))
            return 0;  // overlong, or beyond U+10FFFF
        return 4;
    }
    return 0;
}

std::string outside_text(std::string_view text, LineEnds line_ends)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n' && line_ends == LineEnds::Keep) {
            out += '\n';
            ++i;
            continue;
        }
        if (c < 0x20 || c == 0x7F) {
            append_hex(out, c);
            ++i;
            continue;
        }
        const std::size_t n = c < 0x80 ? 1 : utf8_length(text.substr(i));
        if (n == 0) {
            append_hex(out, c);
            ++i;
            continue;
        }
        const std::string_view character = text.substr(i, n);
        // Valid UTF-8, yet a control character: both bytes are escaped, so U+0085 shows as
        // \xc2\x85.
        if (c1_control(character)) {
            for (char byte : character)
                append_hex(out, static_cast<unsigned char>(byte));
        } else {
            out += character;
        }
        i += n;
    }
    return out;
}

std::size_t shown_columns(std::string_view text)
{
    // Counts the bytes that are not continuation bytes, one for each character of valid UTF-8.
    std::size_t columns = 0;
    for (char c : text)
        columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return columns;
}

std::string one_line(std::string_view text)
{
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a CR right before an LF is dropped, so CR LF gives one space; a lone CR stays.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        line += text[i] == '\n' ? ' ' : text[i];
    }
    return line;
}

}  // namespace tovan
