// The monotonic clock in seconds, as the station's rates and trace lines take it.
#pragma once

namespace tovan::station {

double monotonic_seconds();

}  // namespace tovan::station
