// A station's running count of devices.
#pragma once

namespace tovan::station {

struct Tally {
    unsigned completed = 0;
    unsigned failed = 0;
    unsigned interrupted = 0;  // of the failed: stopped, or taken out mid-way
    double per_hour = 0;  // devices completed an hour since the first was plugged in
};

}  // namespace tovan::station
