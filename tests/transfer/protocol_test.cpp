// Framing arithmetic, the CRC and reply judging: pure computations.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "res/texts.h"
#include "transfer/crc16.h"
#include "transfer/protocol.h"
#include "transfer/reply.h"

namespace tovan {
namespace {

// Checks the protocol's arithmetic against tables worked out by hand, with no port involved. An
// image length becomes a layout of blocks, full sectors and a partial sector; the layout gives the
// wire length, the start frame and the progress range, and the wire length is turned back into the
// image length. Replies are judged from their leading bytes and the number delivered, and a
// refusal's code then selects its text.
TEST(Crc16, CheckValueAndEmptyRun)
{
    const char* digits = "123456789";
    EXPECT_EQ(crc16_x25(reinterpret_cast<const std::uint8_t*>(digits), 9), 0x906E);
    // With no bytes the initial 0xFFFF meets the final inversion unchanged, which gives zero; the
    // null pointer must not be read.
    EXPECT_EQ(crc16_x25(nullptr, 0), 0x0000);

    // Nine data bytes plus two for the CRC that seal_sector appends in place; the returned size
    // includes both.
    std::uint8_t sector[11];
    std::memcpy(sector, digits, 9);
    EXPECT_EQ(seal_sector(sector, 9), 11U);
    EXPECT_EQ(sector[9], 0x6E);  // low byte first
    EXPECT_EQ(sector[10], 0x90);
}

struct LengthCase {
    std::uint32_t length, blocks, sectors, partial, download_length;
    std::array<std::uint8_t, 6> frame;
    std::uint32_t tail;
};

TEST(ImageLayout, LengthTable)
{
    // Every sector carries two CRC bytes, and the partial one is sent even when empty. For 100000:
    // one block leaves 34464 bytes, which is 67 sectors and 160 bytes. The tail is 67 * 514 + 160
    // + 2 = 34600, and with the block's 128 * 514 = 65792 the download length is 100392, or
    // 0x00018828, high byte first in the frame.
    const LengthCase cases[] = {
        {0, 0, 0, 0, 2, {0x51, 0x22, 0x00, 0x00, 0x00, 0x02}, 2},
        {1, 0, 0, 1, 3, {0x51, 0x22, 0x00, 0x00, 0x00, 0x03}, 3},
        {511, 0, 0, 511, 513, {0x51, 0x22, 0x00, 0x00, 0x02, 0x01}, 513},
        {512, 0, 1, 0, 516, {0x51, 0x22, 0x00, 0x00, 0x02, 0x04}, 516},
        {65535, 0, 127, 511, 65791, {0x51, 0x22, 0x00, 0x01, 0x00, 0xFF}, 65791},
        {65536, 1, 0, 0, 65794, {0x51, 0x22, 0x00, 0x01, 0x01, 0x02}, 2},
        {100000, 1, 67, 160, 100392, {0x51, 0x22, 0x00, 0x01, 0x88, 0x28}, 34600},
        {1048576, 16, 0, 0, 1052674, {0x51, 0x22, 0x00, 0x10, 0x10, 0x02}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const auto layout = layout_for(c.length);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->blocks, c.blocks);
        EXPECT_EQ(layout->tail_sectors, c.sectors);
        EXPECT_EQ(layout->partial, c.partial);
        EXPECT_EQ(layout->download_length(), c.download_length);
        EXPECT_EQ(layout->tail_wire_size(), c.tail);
        EXPECT_EQ(layout->download_length(), kBlockWire * c.blocks + c.tail);
        const auto frame = make_start_frame(*layout);
        EXPECT_TRUE(std::equal(c.frame.begin(), c.frame.end(), frame.begin()));
        // The table holds only the first six bytes; the last two of the frame stay zero.
        EXPECT_EQ(frame[6], 0);
        EXPECT_EQ(frame[7], 0);

        // The way back must be exact, since the start frame carries the download length and not
        // the image length.
        const auto back = layout_from_download_length(c.download_length);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->length, c.length);
    }
}

TEST(ImageLayout, ProgressAndSettlingTable)
{
    struct Case { std::uint32_t length, bound, waits; };
    // The bound is the blocks plus the waits: 589824 is 9 blocks and one wait, so 10; 655360 is 10
    // blocks, where the second wait begins, so 12.
    const Case cases[] = {
        {0, 1, 1}, {65535, 1, 1}, {65536, 2, 1}, {589824, 10, 1},
        {655360, 12, 2}, {1048576, 18, 2}, {2097152, 36, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const auto layout = layout_for(c.length);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->step_range(), c.bound);
        EXPECT_EQ(layout->settling_waits(), c.waits);
        // A step before every block write and after every wait: one past the bound.
        EXPECT_EQ(layout->blocks + 1 + layout->settling_waits(), c.bound + 1);
    }
}

TEST(ImageLayout, LimitsAndImpossibleLengths)
{
    EXPECT_TRUE(layout_for(kImageLimit - 1));
    EXPECT_FALSE(layout_for(kImageLimit));
    // Cut to 32 bits this length would be 0, which is a valid empty image.
    EXPECT_FALSE(layout_for(0x100000000ULL));
    // A partial sector can carry at most 511 bytes: 512 or 513 left over is no image.
    for (std::uint32_t d : {0U, 1U, 514U, 515U, 65792U + 512U + 2U})
        EXPECT_FALSE(layout_from_download_length(d)) << d;
}

TEST(Reply, JudgingTable)
{
    struct Case {
        std::array<std::uint8_t, 8> frame;
        std::size_t delivered;
        ReplyKind kind;
        const char* text;  // refusal text, when refused
    };
    // Two bytes are enough for an accept, and what follows them is ignored. A refusal's code takes
    // both bytes after 0x06: 0x01 0x02 gives the general text, not the CRC one that 0x00 0x02
    // selects. Codes without a text of their own, such as 0x0003, also give the general text.
    const Case cases[] = {
        {{0x52, 0x03, 0x00, 0x02, 9, 9, 9, 9}, 8, ReplyKind::Accepted, nullptr},
        {{0x52, 0x03, 0x00, 0x00, 0, 0, 0, 0}, 2, ReplyKind::Accepted, nullptr},
        {{0x52, 0x06, 0x00, 0x01}, 8, ReplyKind::Refused, text::kRefused64KB},
        {{0x52, 0x06, 0x00, 0x02}, 8, ReplyKind::Refused, text::kRefusedCrc},
        {{0x52, 0x06, 0x00, 0x04}, 8, ReplyKind::Refused, text::kRefusedFlashErase},
        {{0x52, 0x06, 0x00, 0x05}, 8, ReplyKind::Refused, text::kRefusedFlashWrite},
        {{0x52, 0x06, 0x00, 0x0F}, 8, ReplyKind::Refused, text::kRefusedStartLength},
        {{0x52, 0x06, 0x00, 0xFF}, 8, ReplyKind::Refused, text::kRefusedIdentification},
        {{0x52, 0x06, 0x00, 0x00}, 8, ReplyKind::Refused, text::kRefusedNak},
        {{0x52, 0x06, 0x01, 0x02}, 8, ReplyKind::Refused, text::kRefusedNak},
        {{0x52, 0x06, 0x00, 0x03}, 8, ReplyKind::Refused, text::kRefusedNak},
        {{0x52, 0x05, 0x00, 0x00}, 8, ReplyKind::NoReply, nullptr},
        {{0x51, 0x03, 0x00, 0x00}, 8, ReplyKind::NoReply, nullptr},
        {{0x00, 0x00, 0x00, 0x00}, 0, ReplyKind::NoReply, nullptr},
        // Only delivered bytes count: a lone 0x52 is no accept, whatever
        // lies behind it in the buffer.
        {{0x52, 0x03, 0x00, 0x00}, 1, ReplyKind::NoReply, nullptr},
        {{0x52, 0x06, 0x00, 0x02}, 1, ReplyKind::NoReply, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.frame) + " delivered " + std::to_string(c.delivered));
        const ReplyVerdict verdict = judge_reply(c.frame.data(), c.delivered);
        EXPECT_EQ(verdict.kind, c.kind);
        // Only refused rows carry a text; for the others the refusal code is left unchecked.
        if (c.text) {
            EXPECT_STREQ(refusal_text(verdict.refusal_code), c.text);
        }
    }
}

}  // namespace
}  // namespace tovan
