// CRC-16/X-25 eight bytes at a time (slicing-by-8): the same values as the
// protocol's one-lookup-a-byte CRC, at several times its speed, so checking
// sectors costs the simulated device little beside the host that sends them.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tovan::sim {

std::uint16_t sliced_crc16_x25(const std::uint8_t* data, std::size_t size);

}  // namespace tovan::sim
