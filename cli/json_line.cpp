/*
 * Builds one JSON object as text, member by member, in the order of the add calls. Each add first
 * calls key, which sets the comma, and names and string values go through json_string, which
 * escapes them and replaces broken UTF-8. add_json is the exception, as its value goes in
 * unchanged. Names are not compared, so one added twice appears twice.
 */
#include "cli/json_line.h"

#include <cmath>
#include <cstdio>

namespace tovan::cli {
namespace {

// The length of the valid UTF-8 sequence at `s`, or 0 when it is not one.
std::size_t utf8_length(std::string_view s)
{
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    // The bounds test comes first, so a sequence cut off by the end of the text counts as invalid
    // and is not read past.
    const auto cont = [&](std::size_t i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
    const unsigned char c = b(0);
    if (c < 0x80)
        return 1;
    // C0 and C1 could only start overlong forms, so two-byte leads begin at C2.
    if (c >= 0xC2 && c <= 0xDF)
        return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(1) || !cont(2))
            return 0;
        if ((c == 0xE0 && b(1) < 0xA0) || (c == 0xED && b(1) > 0x9F))
            return 0;  // overlong, or a surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3))
            return 0;
        if ((c == 0xF0 && b(1) < 0x90) || (c == 0xF4 && b(1) > 0x8F))
            return 0;  // overlong, or beyond U+10FFFF
        return 4;
    }
    return 0;
}

}  // namespace

std::string json_string(std::string_view text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04x", c);
            out += hex;
        } else if (c >= 0x80) {
            const std::size_t n = utf8_length(text.substr(i));
            if (n == 0) {
                // U+FFFD replaces a single byte and the scan resumes at the next one, so a cut-off
                // E2 82 at the end gives two of them.
                out += "\xEF\xBF\xBD";
                ++i;
                continue;
            }
            out.append(text.substr(i, n));
            i += n;
            continue;
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    out += '"';
    return out;
}

void JsonLine::key(std::string_view name)
{
    // Past its first character body_ already holds a member, so the first one gets no comma.
    if (body_.size() > 1)
        body_ += ',';
    body_ += json_string(name);
    body_ += ':';
}

JsonLine& JsonLine::add(std::string_view name, std::string_view value)
{
    key(name);
    body_ += json_string(value);
    return *this;
}

JsonLine& JsonLine::add(std::string_view name, std::int64_t value)
{
    key(name);
    body_ += std::to_string(value);
    return *this;
}

JsonLine& JsonLine::add(std::string_view name, std::uint64_t value)
{
    key(name);
    body_ += std::to_string(value);
    return *this;
}

JsonLine& JsonLine::add(std::string_view name, double value)
{
    key(name);
    // JSON has no number for infinity or NaN.
    if (!std::isfinite(value)) {
        body_ += "null";
        return *this;
    }
    char number[32];
    std::snprintf(number, sizeof number, "%.6f", value);
    body_ += number;
    return *this;
}

JsonLine& JsonLine::add(std::string_view name, bool value)
{
    key(name);
    body_ += value ? "true" : "false";
    return *this;
}

// The caller must pass a complete JSON value, such as an array; nothing here checks or escapes it.
JsonLine& JsonLine::add_json(std::string_view name, std::string_view json)
{
    key(name);
    body_ += json;
    return *this;
}

}  // namespace tovan::cli
