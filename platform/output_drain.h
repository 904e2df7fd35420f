// Waiting for a line's output queue to empty, bounded: tcdrain() alone would
// wait without end for a device that stopped taking bytes, so the queue's size
// is asked in small steps on the monotonic clock instead, and a wait in which
// it does not shrink for the whole stall limit fails.
#pragma once
#include <chrono>
#include <cstddef>
#include <functional>

namespace tovan {

// Asks how many bytes still wait to go out: 0, or -1 with the platform's
// code in `error`.
using QueuedOutput = std::function<int(std::size_t& queued, int& error)>;

// How long the wait sleeps between two asks: short beside a reply window,
// long beside the cost of one ask.
inline constexpr std::chrono::milliseconds kDrainAskStep{5};

// 0 once the queue is empty. -1 with `error` set to the ask's code when an ask
// fails, or to `stall_code` when the queue did not shrink for `stall_limit`.
[[nodiscard]] int wait_for_empty_output(const QueuedOutput& queued, std::chrono::milliseconds stall_limit,
                          int stall_code, int& error);

}  // namespace tovan
