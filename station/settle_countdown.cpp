/*
 * Sleeps toward one fixed deadline in slices of at most a second, so time spent in `tick` does not
 * lengthen the wait.
 */
#include "station/settle_countdown.h"

#include <algorithm>
#include <chrono>

namespace tovan::station {

void sleep_settle(unsigned ms, const StopRequest& stop, const std::function<void(unsigned left_ms)>& tick)
{
    using namespace std::chrono;
    const auto until = steady_clock::now() + milliseconds(ms);
    for (auto left = until - steady_clock::now(); left > steady_clock::duration::zero();
         left = until - steady_clock::now()) {
        // Rounded up: a remainder of 0.4 ms waits 1 ms, where 0 would spin until the deadline.
        const auto left_ms = static_cast<unsigned>(ceil<milliseconds>(left).count());
        tick(left_ms);
        if (stop.wait_for(std::min(left_ms, 1000U)))
            return;
    }
}

}  // namespace tovan::station
