/*
 * Copies a pattern, replacing each "{}" with the next value; marks beyond the last value stay as
 * written, and surplus values are ignored.
 */
#include "text/text_fill.h"

#include <cstring>

namespace tovan {

std::string fill_text(const char* pattern, std::initializer_list<std::string> values)
{
    std::string out;
    auto next = values.begin();
    for (const char* p = pattern; *p; ++p) {
        if (p[0] == '{' && p[1] == '}' && next != values.end()) {
            out += *next++;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

}  // namespace tovan
