// The bounded wait for a line's output queue to empty. A pseudo-terminal
// reports no queued output (TIOCOUTQ stays 0 on its slave), so the queue here
// is a counter that a reader thread empties, as a driver's would.
#include "platform/output_drain.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

namespace tovan {
namespace {

using namespace std::chrono_literals;

constexpr int kStallCode = ETIMEDOUT;

// A driver's output queue that a reader empties `take` bytes at a time, every
// `pause`, until it has taken `stop_after` bytes in all.
class OutputQueue {
public:
    OutputQueue(std::size_t bytes, std::size_t take, std::chrono::milliseconds pause,
                std::size_t stop_after)
        : left_(bytes), reader_([=, this] {
              for (std::size_t taken = 0; taken < stop_after && left_ > 0; taken += take) {
                  std::this_thread::sleep_for(pause);
                  left_ -= std::min<std::size_t>(take, left_);
              }
          })
    {
    }
    ~OutputQueue() { reader_.join(); }

    QueuedOutput asker()
    {
        return [this](std::size_t& queued, int&) {
            queued = left_;
            return 0;
        };
    }
    std::size_t left() const { return left_; }

private:
    std::atomic<std::size_t> left_;
    std::thread reader_;
};

TEST(OutputDrain, SlowReaderThatKeepsTakingBytesEndsTheWaitOnlyWhenAllAreTaken)
{
    // 64 KiB taken 4 KiB every 30 ms: about half a second in all, several
    // stall limits, but never one without progress.
    OutputQueue queue(65536, 4096, 30ms, 65536);
    int error = 0;
    EXPECT_EQ(wait_for_empty_output(queue.asker(), 150ms, kStallCode, error), 0) << error;
    EXPECT_EQ(queue.left(), 0U);
}

TEST(OutputDrain, ReaderThatStopsTakingBytesFailsTheWaitWithTheStallCode)
{
    // The reader takes three pieces and stops; the rest never leaves.
    OutputQueue queue(65536, 4096, 10ms, 3 * 4096);
    int error = 0;
    EXPECT_EQ(wait_for_empty_output(queue.asker(), 150ms, kStallCode, error), -1);
    EXPECT_EQ(error, kStallCode);
    // The progress it saw kept it waiting until the reader had stopped.
    EXPECT_EQ(queue.left(), 65536U - 3 * 4096);
}

TEST(OutputDrain, FailedAskEndsTheWaitWithItsCode)
{
    int asks = 0;
    const QueuedOutput failing = [&](std::size_t& queued, int& error) {
        queued = 100;
        if (++asks < 3)
            return 0;
        error = EIO;
        return -1;
    };
    int error = 0;
    EXPECT_EQ(wait_for_empty_output(failing, 10s, kStallCode, error), -1);
    EXPECT_EQ(error, EIO);
    EXPECT_EQ(asks, 3);
}

}  // namespace
}  // namespace tovan
