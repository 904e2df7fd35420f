#include "sim/stop_sleep.h"

#include <poll.h>

#include <algorithm>
#include <climits>

namespace tovan::sim {

// Long waits poll the stop's descriptor; the last stretch is an absolute
// sleep so pacing does not drift by a scheduler tick per unit.
bool sleep_until(Nanos deadline, const StopSource& stop)
{
    for (;;) {
        if (stop.requested())
            return false;
        const Nanos left = deadline - now_ns();
        if (left <= 0)
            return true;
        if (left > 2 * kNanosPerMs) {
            pollfd p{static_cast<int>(stop.wait_handle()), POLLIN, 0};
            const Nanos ms = std::min<Nanos>((left - kNanosPerMs) / kNanosPerMs, INT_MAX);
            ::poll(&p, 1, static_cast<int>(ms));
            continue;
        }
#if defined(TIMER_ABSTIME)
        const timespec ts{static_cast<time_t>(deadline / kNanosPerSecond),
                          static_cast<long>(deadline % kNanosPerSecond)};
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
#else
        const timespec ts{0, static_cast<long>(left)};
        nanosleep(&ts, nullptr);
#endif
    }
}

}  // namespace tovan::sim
