// Reading the device's reply after a unit: up to five attempts of one 8-byte
// read each, every attempt judged only on the bytes it delivered.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/serial_line.h"

namespace tovan {

struct ReplyResult {
    enum class Status { Accepted, Refused, NoReply, ReadFailed };
    Status status = Status::NoReply;
    std::uint16_t refusal_code = 0;  // Refused
    int error_code = 0;              // ReadFailed: the platform's code
    std::size_t unframed_bytes = 0;  // NoReply: the bytes that came but made no reply frame
};

inline constexpr int kReplyAttempts = 5;

// Sees every read of a reply check: the bytes it delivered, or its failure.
class ReplyObserver {
public:
    virtual ~ReplyObserver() = default;
    virtual void reply_read(const std::uint8_t* frame, std::size_t delivered, bool failed) = 0;
};

[[nodiscard]] ReplyResult read_reply(SerialLine& line, ReplyObserver* observer = nullptr);

// What the user is told when the reply was not an accept.
std::string reply_failure_text(const ReplyResult& result);

// What the user is told of bytes found waiting after the reply to `unit`
// (0 the start frame), the tail block being unit `tail`.
std::string stray_reply_text(unsigned unit, unsigned tail);

}  // namespace tovan
