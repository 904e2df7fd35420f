/*
 * Reads and writes the first four bytes of a reply frame, and maps a refusal code to its text.
 * judge_reply and make_reply share one layout (mark, status, refusal code), so a change to one
 * needs the same change in the other.
 */
#include "transfer/reply.h"

#include "res/texts.h"

namespace tovan {

ReplyVerdict judge_reply(const std::uint8_t* frame, std::size_t delivered)
{
    std::uint8_t head[4] = {0, 0, 0, 0};
    // Stops at the delivered count, so a shorter read never has its missing bytes looked at.
    for (std::size_t i = 0; i < 4 && i < delivered; ++i)
        head[i] = frame[i];
    if (head[0] != kReplyMark)
        return {};
    if (head[1] == kStatusAccepted)
        return {ReplyKind::Accepted, 0};
    // High byte first: 0x01 then 0x02 gives 0x0102, which is 258.
    if (head[1] == kStatusRefused)
        return {ReplyKind::Refused, static_cast<std::uint16_t>((head[2] << 8) | head[3])};
    return {};
}

const char* refusal_text(std::uint16_t refusal_code)
{
    switch (refusal_code) {
    case 1: return text::kRefused64KB;
    case 2: return text::kRefusedCrc;
    case 4: return text::kRefusedFlashErase;
    case 5: return text::kRefusedFlashWrite;
    case 15: return text::kRefusedStartLength;
    case 255: return text::kRefusedIdentification;
    default: return text::kRefusedNak;
    }
}

void make_reply(std::uint8_t* frame8, std::uint8_t status, std::uint16_t refusal_code)
{
    frame8[0] = kReplyMark;
    frame8[1] = status;
    frame8[2] = static_cast<std::uint8_t>(refusal_code >> 8);
    frame8[3] = static_cast<std::uint8_t>(refusal_code & 0xFFU);
    frame8[4] = frame8[5] = frame8[6] = frame8[7] = 0;
}

}  // namespace tovan
