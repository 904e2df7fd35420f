/*
 * Computes the checksum a byte at a time from a table built at compile time.
 */
#include "transfer/crc16.h"

#include <array>

namespace tovan {
namespace {

constexpr std::array<std::uint16_t, 256> make_table()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t entry = static_cast<std::uint16_t>(i);
        // Eight shifts, lowest bit first, work out in advance what one whole byte does to the
        // register.
        for (int bit = 0; bit < 8; ++bit)
            entry = (entry & 1U) ? static_cast<std::uint16_t>((entry >> 1) ^ 0x8408U)
                                 : static_cast<std::uint16_t>(entry >> 1);
        table[i] = entry;
    }
    return table;
}

constexpr auto kTable = make_table();

}  // namespace

std::uint16_t crc16_x25(const std::uint8_t* data, std::size_t size)
{
    std::uint16_t reg = 0xFFFF;
    for (std::size_t i = 0; i < size; ++i)
        reg = static_cast<std::uint16_t>((reg >> 8) ^ kTable[(reg ^ data[i]) & 0xFFU]);
    // The complement is taken as an int, hence the cast back to 16 bits. Empty input gives 0.
    return static_cast<std::uint16_t>(~reg);
}

}  // namespace tovan
