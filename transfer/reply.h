// Judging one 8-byte reply frame from the device.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tovan {

enum class ReplyKind { Accepted, Refused, NoReply };

struct ReplyVerdict {
    ReplyKind kind = ReplyKind::NoReply;
    std::uint16_t refusal_code = 0;  // bytes 2 and 3, when refused
};

// Judges the `delivered` bytes that one read brought; bytes not delivered
// count as zero. Only bytes 0 to 3 decide.
ReplyVerdict judge_reply(const std::uint8_t* frame, std::size_t delivered);

// The device's refusal text for a refusal code (any unknown code: the NAK text).
const char* refusal_text(std::uint16_t refusal_code);

// Builds a reply frame as a device sends it.
void make_reply(std::uint8_t* frame8, std::uint8_t status, std::uint16_t refusal_code);

inline constexpr std::uint8_t kReplyMark = 0x52;
inline constexpr std::uint8_t kStatusAccepted = 3;
inline constexpr std::uint8_t kStatusRefused = 6;

}  // namespace tovan
