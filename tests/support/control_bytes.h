// The bytes of a text a terminal could take as a command: every control
// byte but the line end, each as "\xHH "; empty when there is none.
#pragma once
#include <cstdio>
#include <string>

namespace tovan::test {

inline std::string control_bytes(const std::string& text)
{
    std::string found;
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b != '\n' && (b < 0x20 || b == 0x7F)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x ", b);
            found += hex;
        }
    }
    return found;
}

}  // namespace tovan::test
