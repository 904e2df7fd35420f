// CRC-16/X-25 (HDLC frame check sequence) of one sector's image bytes.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tovan {

// Register preset 0xFFFF, reflected polynomial 0x8408, result complemented;
// one table lookup a byte. crc16_x25("123456789") == 0x906E.
std::uint16_t crc16_x25(const std::uint8_t* data, std::size_t size);

}  // namespace tovan
