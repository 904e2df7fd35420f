// The whole reply check on a real pseudo-terminal, the device's side played
// from the input: before each of the five reads the device sends a chunk of
// 0 to 15 bytes or hangs up. The verdict, and what each read delivered, must
// equal a model of the line as a byte queue read eight bytes at a time.
#include <cerrno>
#include <cstdint>
#include <deque>
#include <vector>

#include "finding.h"
#include "scripted_line.h"
#include "transfer/reply.h"
#include "transfer/reply_check.h"

using namespace tovan;

namespace {

constexpr std::uint8_t kHangUp = 0xFF;

// One step of the script: bytes to send, or the hang-up.
struct Step {
    bool hang_up = false;
    std::vector<std::uint8_t> bytes;
};

// Each step is one byte: 0xFF hangs up, otherwise its low four bits give how
// many of the following bytes to send.
std::vector<Step> parse_script(const std::uint8_t* data, std::size_t size)
{
    std::vector<Step> steps;
    std::size_t i = 0;
    while (i < size && steps.size() < kReplyAttempts) {
        Step step;
        const std::uint8_t head = data[i++];
        step.hang_up = head == kHangUp;
        if (!step.hang_up) {
            const std::size_t n = std::min<std::size_t>(head & 0x0F, size - i);
            step.bytes.assign(data + i, data + i + n);
            i += n;
        }
        steps.push_back(step);
    }
    return steps;
}

struct Read {
    std::vector<std::uint8_t> bytes;
    bool failed = false;
    bool operator==(const Read&) const = default;
};

struct Outcome {
    ReplyResult::Status status = ReplyResult::Status::NoReply;
    std::uint16_t refusal_code = 0;
    std::size_t unframed_bytes = 0;  // NoReply: every byte the reads delivered
    std::vector<Read> reads;
};

// The expected outcome: the line as a queue of bytes.
Outcome model(const std::vector<Step>& steps)
{
    Outcome out;
    std::deque<std::uint8_t> queue;
    std::size_t delivered = 0;
    for (int attempt = 0; attempt < kReplyAttempts; ++attempt) {
        if (static_cast<std::size_t>(attempt) < steps.size()) {
            if (steps[attempt].hang_up) {
                out.reads.push_back({{}, true});
                out.status = ReplyResult::Status::ReadFailed;
                return out;
            }
            queue.insert(queue.end(), steps[attempt].bytes.begin(), steps[attempt].bytes.end());
        }
        Read read;
        while (read.bytes.size() < 8 && !queue.empty()) {
            read.bytes.push_back(queue.front());
            queue.pop_front();
        }
        out.reads.push_back(read);
        delivered += read.bytes.size();
        read.bytes.resize(8, 0);
        if (read.bytes[0] == kReplyMark && read.bytes[1] == kStatusAccepted) {
            out.status = ReplyResult::Status::Accepted;
            return out;
        }
        if (read.bytes[0] == kReplyMark && read.bytes[1] == kStatusRefused) {
            out.status = ReplyResult::Status::Refused;
            out.refusal_code = static_cast<std::uint16_t>(read.bytes[2] << 8 | read.bytes[3]);
            return out;
        }
    }
    out.unframed_bytes = delivered;
    return out;
}

// Records each read and plays the script's next step after it.
class Player : public ReplyObserver {
public:
    Player(fuzz::ScriptedLine& device, const std::vector<Step>& steps) : device_(device), steps_(steps) {}

    // Plays step `next_`, tracking how many bytes the port side has unread.
    void play_next()
    {
        if (next_ >= steps_.size())
            return;
        const Step& step = steps_[next_++];
        if (step.hang_up) {
            device_.hang_up();
            return;
        }
        unread_ += step.bytes.size();
        if (!device_.send(step.bytes.data(), step.bytes.size(), unread_))
            unreliable = true;
    }

    void reply_read(const std::uint8_t* frame, std::size_t delivered, bool failed) override
    {
        reads.push_back({{frame, frame + delivered}, failed});
        unread_ -= delivered;
        play_next();
    }

    std::vector<Read> reads;
    bool unreliable = false;  // the pseudo-terminal did not deliver in time

private:
    fuzz::ScriptedLine& device_;
    const std::vector<Step>& steps_;
    std::size_t next_ = 0;
    std::size_t unread_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<Step> steps = parse_script(data, size);
    SerialLine line;
    fuzz::ScriptedLine device(line, 1);
    if (!device.ok())
        return 0;
    Player player(device, steps);
    player.play_next();
    const ReplyResult result = read_reply(line, &player);
    if (player.unreliable)
        return 0;

    const Outcome expected = model(steps);
    FUZZ_CHECK(result.status == expected.status);
    FUZZ_CHECK(result.refusal_code == expected.refusal_code);
    FUZZ_CHECK(player.reads == expected.reads);
    FUZZ_CHECK(result.unframed_bytes == expected.unframed_bytes);
    FUZZ_CHECK(result.status != ReplyResult::Status::ReadFailed || result.error_code == EIO);
    FUZZ_CHECK(!reply_failure_text(result).empty() || result.status == ReplyResult::Status::Accepted);
    return 0;
}
