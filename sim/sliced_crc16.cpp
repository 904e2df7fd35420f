#include "sim/sliced_crc16.h"

#include <array>

namespace tovan::sim {
namespace {

using Tables = std::array<std::array<std::uint16_t, 256>, 8>;

// tables[0] is the byte-wise table of the reflected polynomial 0x8408;
// tables[k][i] is the register after byte i followed by k zero bytes.
constexpr Tables make_tables()
{
    Tables t{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned entry = i;
        for (int bit = 0; bit < 8; ++bit)
            entry = (entry & 1U) ? (entry >> 1) ^ 0x8408U : entry >> 1;
        t[0][i] = static_cast<std::uint16_t>(entry);
    }
    for (std::size_t k = 1; k < t.size(); ++k)
        for (unsigned i = 0; i < 256; ++i)
            t[k][i] = static_cast<std::uint16_t>((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFFU]);
    return t;
}

constexpr Tables kTables = make_tables();

}  // namespace

std::uint16_t sliced_crc16_x25(const std::uint8_t* data, std::size_t size)
{
    unsigned reg = 0xFFFF;
    // The 16-bit register folds into the first two of each eight bytes; every
    // byte then contributes its own table's entry for the bytes after it.
    for (; size >= 8; size -= 8, data += 8) {
        reg ^= data[0] | (unsigned{data[1]} << 8);
        reg = kTables[7][reg & 0xFFU] ^ kTables[6][reg >> 8] ^ kTables[5][data[2]] ^
              kTables[4][data[3]] ^ kTables[3][data[4]] ^ kTables[2][data[5]] ^
              kTables[1][data[6]] ^ kTables[0][data[7]];
    }
    for (; size > 0; --size, ++data)
        reg = (reg >> 8) ^ kTables[0][(reg ^ *data) & 0xFFU];
    return static_cast<std::uint16_t>(~reg);
}

}  // namespace tovan::sim
