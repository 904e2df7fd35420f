/*
 * Builds a JSON object as text: each add writes the name through key(), which also places the
 * comma, and then the value. The body stays open between calls, and the closing brace goes only
 * onto the copy that text() returns, so fields can still be added afterwards. Names are not
 * checked for duplicates.
 */
#include "text/json_line.h"

#include <cmath>
#include <cstdio>

#include "text/number_text.h"
#include "text/outside_text.h"

namespace tovan {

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
                // U+FFFD in UTF-8. Only one byte is skipped, so each invalid byte gets its own
                // mark and reading resumes at the very next byte.
                out += "\xEF\xBF\xBD";
                ++i;
                continue;
            }
            if (c1_control(text.substr(i, n))) {
                // A C1 control character: escaped like the others, so that no
                // line of JSON carries a byte a terminal takes as a command.
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\u%04x", static_cast<unsigned char>(text[i + 1]));
                out += hex;
            } else {
                out.append(text.substr(i, n));
            }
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
    // The body starts as a lone brace, so a size above 1 means that a field is already there.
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
    // JSON has no form for infinity or NaN.
    if (!std::isfinite(value)) {
        body_ += "null";
        return *this;
    }
    body_ += fixed_text(value, 6);
    return *this;
}

JsonLine& JsonLine::add(std::string_view name, bool value)
{
    key(name);
    body_ += value ? "true" : "false";
    return *this;
}

JsonLine& JsonLine::add_json(std::string_view name, std::string_view json)
{
    key(name);
    // Goes in unescaped and unchecked: the caller must pass one complete JSON value, without line
    // breaks if the object is to stay on one line.
    body_ += json;
    return *this;
}

}  // namespace tovan
