// The simulator's sleep that a stop request cuts short.
#pragma once

#include "platform/stop_source.h"
#include "sim/monotonic_clock.h"

namespace tovan::sim {

// Sleeps until the monotonic time `deadline`; false when a stop was requested
// first.
[[nodiscard]] bool sleep_until(Nanos deadline, const StopSource& stop);

}  // namespace tovan::sim
