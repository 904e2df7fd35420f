// How the simulator is told to stop, from another thread or a signal handler:
// a flag, and a pipe whose read end wakes every wait of the device.
#pragma once
#include <atomic>

#include "sim/monotonic_clock.h"

namespace tovan::sim {

class StopSignal {
public:
    StopSignal() = default;
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    // Makes the wake pipe. 0 or -1 with errno.
    int open();
    void close();
    // Only an atomic store and a write(): callable from a signal handler.
    void raise();
    bool raised() const { return raised_.load(); }
    // Readable once raise() has been called; poll it beside what is awaited.
    int wake_fd() const { return read_; }
    // Sleeps until the monotonic time `deadline`; false when raise() came first.
    bool sleep_until(Nanos deadline) const;

private:
    std::atomic<bool> raised_{false};
    int read_ = -1;
    int write_ = -1;
};

}  // namespace tovan::sim
