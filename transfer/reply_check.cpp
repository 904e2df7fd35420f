/*
 * Repeats single reads until one is judged an accept or a refusal, and words the result for the
 * user. A failed read ends the check at once, while a read without a reply frame only uses up an
 * attempt. The status chosen in read_reply decides which other field of the result
 * reply_failure_text looks at.
 */
#include "transfer/reply_check.h"

#include "res/texts.h"
#include "transfer/error_text.h"
#include "transfer/protocol.h"
#include "transfer/reply.h"

namespace tovan {

ReplyResult read_reply(SerialLine& line, ReplyObserver* observer)
{
    std::size_t unframed = 0;
    for (int attempt = 0; attempt < kReplyAttempts; ++attempt) {
        std::uint8_t frame[kFrameSize] = {};
        std::size_t got = 0;
        const bool failed = line.read(frame, sizeof frame, got) != 0;
        if (observer)
            observer->reply_read(frame, got, failed);
        if (failed)
            return {ReplyResult::Status::ReadFailed, 0, line.last_error()};
        const ReplyVerdict verdict = judge_reply(frame, got);
        if (verdict.kind == ReplyKind::Accepted)
            return {ReplyResult::Status::Accepted, 0, 0};
        if (verdict.kind == ReplyKind::Refused)
            return {ReplyResult::Status::Refused, verdict.refusal_code, 0};
        // Lets the final text tell silence from unusable bytes: reads of 3, 0, 8, 0 and 0 bytes
        // without a frame give 11.
        unframed += got;
    }
    return {ReplyResult::Status::NoReply, 0, 0, unframed};
}

std::string reply_failure_text(const ReplyResult& result)
{
    switch (result.status) {
    case ReplyResult::Status::Refused: return refusal_text(result.refusal_code);
    case ReplyResult::Status::NoReply: return result.unframed_bytes > 0 ? text::kNoReplyFrame : text::kNoReply;
    case ReplyResult::Status::ReadFailed: return format_error(text::kReadFailed, result.error_code);
    case ReplyResult::Status::Accepted: break;
    }
    return {};
}

std::string stray_reply_text(unsigned unit, unsigned tail)
{
    // Tested before the tail, so unit 0 gets the start text even if tail is 0 too.
    if (unit == 0)
        return text::kStrayAfterStart;
    if (unit == tail)
        return text::kStrayAfterTail;
    return format_error(text::kStrayAfterBlock, static_cast<int>(unit));
}

}  // namespace tovan
