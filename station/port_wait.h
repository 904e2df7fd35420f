// Opening a station's port once no other program has it. A modem manager
// opens every new USB serial port for a few seconds to probe it: a device
// busy as it appears is waited for, not failed, and the line is never shared.
#pragma once
#include <functional>
#include <string>

#include "platform/port_listing.h"
#include "station/stop_request.h"
#include "transfer/port_setup.h"

namespace tovan::station {

// How long a device may stay busy before it is recorded as port-failed.
inline constexpr double kBusyWaitSeconds = 30;

struct PortWait {
    DiscoveryRoots roots;
    std::function<double()> clock;  // seconds, monotonic
    const StopRequest* ending = nullptr;  // ends the wait: the device was taken out, or a stop
    // Says once who holds the port: a line, and the holders as " (pid N name)".
    // On the thread opening the port, no lock held.
    std::function<void(const std::string& text, const std::string& holders)> tell;
};

// Like open_port(), but a port that another program holds (with a lock, or
// open without one) is tried again until it is free, for kBusyWaitSeconds.
// Its holders are looked up once, and then only their descriptors are read
// again. A device node known to be no terminal fails at once, as no serial
// device. On -1, `failure` says why: the port held all that time, or the
// wait ended, or another failure of the open. `device_path`: the port's
// resolved path.
[[nodiscard]] int open_when_free(SerialLine& line, const std::string& device_path, Failure& failure,
                                 const PortWait& wait);

}  // namespace tovan::station
