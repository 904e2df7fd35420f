/*
 * Polls the queue's size and restarts a stall timer at each new low, so a slow device may take
 * longer than the limit in total while it keeps taking bytes.
 */
#include "platform/output_drain.h"

#include <algorithm>
#include <thread>

#include "platform/deadline.h"

namespace tovan {

int wait_for_empty_output(const QueuedOutput& queued, std::chrono::milliseconds stall_limit,
                          int stall_code, int& error)
{
    Deadline stalled = Deadline::after(stall_limit);
    std::size_t least = 0;
    // Lets the first answer count as progress, since no size is below the initial least of 0.
    bool asked = false;
    for (;;) {
        std::size_t left = 0;
        if (queued(left, error) != 0)
            return -1;
        if (left == 0)
            return 0;
        // Progress is the queue shrinking below the least it has been.
        if (!asked || left < least) {
            // Answers of 100, 80, 90 and 80 bytes restart the timer at the first two only.
            least = left;
            asked = true;
            stalled = Deadline::after(stall_limit);
        } else if (stalled.passed()) {
            error = stall_code;
            return -1;
        }
        std::this_thread::sleep_for(
            std::min<std::chrono::milliseconds>(kDrainAskStep, std::chrono::milliseconds(stalled.poll_timeout())));
    }
}

}  // namespace tovan
