// Every byte value once, 0 to 255 in order: what a line must carry unchanged.
#pragma once
#include <cstdint>
#include <vector>

namespace tovan::test {

inline std::vector<std::uint8_t> all_byte_values()
{
    std::vector<std::uint8_t> bytes(256);
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<std::uint8_t>(i);
    return bytes;
}

}  // namespace tovan::test
