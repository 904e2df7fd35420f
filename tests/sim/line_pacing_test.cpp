#include "sim/line_pacing.h"

#include <gtest/gtest.h>

namespace tovan::sim::test {
namespace {

// 1152 bytes at 115200 baud, ten bits a byte: 0.1 s on the line.
constexpr Nanos kTenthSecond = kNanosPerSecond / 10;

TEST(LinePacing, TenBitsAByte)
{
    const LinePacing pacing(115200);
    EXPECT_EQ(pacing.line_time(1152), kTenthSecond);
    EXPECT_EQ(pacing.line_time(0), 0);
}

// Bytes already waiting follow the previous ones without a gap, however late
// they are read; bytes that were waited for start the clock anew.
TEST(LinePacing, ReceiveClockFollowsTheHostsBytes)
{
    LinePacing pacing(115200);
    const Nanos t0 = 5 * kNanosPerSecond;
    EXPECT_EQ(pacing.received(1152, true, t0), t0 + kTenthSecond);
    EXPECT_EQ(pacing.received(1152, false, t0 + 3 * kTenthSecond), t0 + 2 * kTenthSecond);
    EXPECT_EQ(pacing.received(1152, true, t0 + 5 * kTenthSecond), t0 + 6 * kTenthSecond);
    // Waited-for bytes never go back before the line's own clock.
    EXPECT_EQ(pacing.received(1152, true, t0), t0 + 7 * kTenthSecond);
}

// A reply goes on the line after the unit it answers and after the reply before it.
TEST(LinePacing, ReplyFollowsWhatCameBefore)
{
    LinePacing pacing(115200);
    const Nanos t0 = 5 * kNanosPerSecond;
    const Nanos unit_end = pacing.received(1152, true, t0);
    EXPECT_EQ(pacing.sent(1152, t0), unit_end + kTenthSecond);
    EXPECT_EQ(pacing.sent(1152, t0), unit_end + 2 * kTenthSecond);
    EXPECT_EQ(pacing.sent(1152, t0 + kNanosPerSecond), t0 + kNanosPerSecond + kTenthSecond);
}

}  // namespace
}  // namespace tovan::sim::test
