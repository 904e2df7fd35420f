#include "sim/sliced_crc16.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/random_bytes.h"
#include "transfer/crc16.h"

namespace tovan::sim::test {
namespace {

using tovan::test::random_bytes;

TEST(SlicedCrc16, CheckValue)
{
    const char* check = "123456789";
    EXPECT_EQ(sliced_crc16_x25(reinterpret_cast<const std::uint8_t*>(check), 9), 0x906E);
}

// The same value as the protocol's byte-wise CRC for every length around the
// eight-byte stride and the sector size, at every start offset within a stride.
TEST(SlicedCrc16, MatchesTheProtocolCrc)
{
    const std::vector<std::uint8_t> buffer = random_bytes(1100, 5);
    for (const std::size_t size : {0, 1, 2, 7, 8, 9, 15, 16, 17, 63, 64, 65, 510, 511, 512, 513, 1024, 1091})
        for (std::size_t offset = 0; offset < 8; ++offset) {
            const std::uint8_t* p = buffer.data() + offset;
            EXPECT_EQ(sliced_crc16_x25(p, size), crc16_x25(p, size)) << "size " << size << " offset " << offset;
        }
}

}  // namespace
}  // namespace tovan::sim::test
