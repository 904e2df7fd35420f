// One device watched through its download as the station watches its slots:
// twice a second its port is looked at, and once the device there is not the
// one there at the start (taken out, its node gone, another put in), the
// device's `taken_out` request is raised. Its settling waits then end, and a
// device taken out before it stored the image is reported as such rather
// than completed. A port with no device to be seen at the start (one only
// the open can tell about) is not watched.
#pragma once
#include <string>
#include <thread>

#include "platform/port_listing.h"
#include "platform/resolved_port.h"
#include "station/stop_request.h"

namespace tovan::station {

class DeviceWatch {
public:
    DeviceWatch(const ResolvedPort& port, const DiscoveryRoots& roots, StopRequest& taken_out);
    // Ends the watch.
    ~DeviceWatch();
    DeviceWatch(const DeviceWatch&) = delete;
    DeviceWatch& operator=(const DeviceWatch&) = delete;

private:
    StopRequest ended_;
    std::thread thread_;
};

}  // namespace tovan::station
