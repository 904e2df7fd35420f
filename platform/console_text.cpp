// The printf form of write_text(), the same on every platform.
#include <cstdarg>

#include "platform/console.h"

namespace tovan {

int print_text(std::FILE* stream, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    // The measuring pass uses up args, so the writing pass needs a copy of its own.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    if (length > 0) {
        // vsnprintf also writes a terminating null: "abc" measures 3, gets 4 bytes and is cut back
        // to 3.
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(again);
    return length < 0 ? -1 : write_text(stream, text);
}

}  // namespace tovan
