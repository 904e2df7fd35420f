// The reply judge on any bytes a read may deliver: its verdict must equal the
// frame rule read straight off a zero-padded copy, and every frame a device
// builds must be judged as what it says.
#include <cstdint>
#include <cstring>

#include "finding.h"
#include "transfer/reply.h"

using namespace tovan;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint8_t padded[8] = {};
    std::memcpy(padded, data, size < 8 ? size : 8);
    const ReplyVerdict verdict = judge_reply(data, size);

    const bool marked = padded[0] == kReplyMark;
    if (marked && padded[1] == kStatusAccepted) {
        FUZZ_CHECK(verdict.kind == ReplyKind::Accepted);
    } else if (marked && padded[1] == kStatusRefused) {
        FUZZ_CHECK(verdict.kind == ReplyKind::Refused);
        FUZZ_CHECK(verdict.refusal_code == padded[2] * 256 + padded[3]);
    } else {
        FUZZ_CHECK(verdict.kind == ReplyKind::NoReply);
    }
    FUZZ_CHECK(refusal_text(verdict.refusal_code) != nullptr);

    // A frame built for the same status and code says just that.
    const auto code = static_cast<std::uint16_t>(padded[2] << 8 | padded[3]);
    std::uint8_t built[8];
    make_reply(built, padded[1], code);
    const ReplyVerdict rebuilt = judge_reply(built, sizeof built);
    const ReplyKind expected = padded[1] == kStatusAccepted  ? ReplyKind::Accepted
                               : padded[1] == kStatusRefused ? ReplyKind::Refused
                                                             : ReplyKind::NoReply;
    FUZZ_CHECK(rebuilt.kind == expected);
    FUZZ_CHECK(expected != ReplyKind::Refused || rebuilt.refusal_code == code);
    return 0;
}
