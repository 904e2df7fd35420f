// The station's settling wait: a countdown of the milliseconds a device needs
// to store the image, told once a second and cut short by a stop request.
// The download's own role (tovan::SettleWait, transfer/download.h) is handed
// the Settle event only: transfer/ cannot know a StopRequest, and it has no
// countdown to tell. The device's download observer builds that role on this.
#pragma once
#include <functional>

#include "station/stop_request.h"

namespace tovan::station {

// Waits `ms` milliseconds, calling `tick` with the time still to go first and
// then about once a second; ends early once `stop` is requested. On the
// download's thread, `tick` too, with no lock held. Injectable for tests.
using SettleCountdown = std::function<void(unsigned ms, const StopRequest& stop,
                                           const std::function<void(unsigned left_ms)>& tick)>;

// The real countdown, on the monotonic clock.
void sleep_settle(unsigned ms, const StopRequest& stop, const std::function<void(unsigned left_ms)>& tick);

}  // namespace tovan::station
