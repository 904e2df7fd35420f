#include "station/monotonic_clock.h"

#include <chrono>

namespace tovan::station {

double monotonic_seconds()
{
    // The steady clock is the system's monotonic clock (CLOCK_MONOTONIC on Linux).
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace tovan::station
