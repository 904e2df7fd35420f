/*
 * Takes a first look at the port on the caller's thread, then compares later looks with it on a
 * thread of its own.
 */
#include "station/device_watch.h"

#include "station/port_look.h"
#include "station/station.h"

namespace tovan::station {

DeviceWatch::DeviceWatch(const ResolvedPort& port, const DiscoveryRoots& roots, StopRequest& taken_out)
{
    PortLook look(roots, monotonic_seconds);
    look.refresh();
    const SeenDevice then = look.seen(port);
    if (!then.identity.present)
        return;
    // `taken_out` is held by reference and must outlive this object; the port is copied.
    thread_ = std::thread([this, port, look = std::move(look), then, &taken_out]() mutable {
        while (!poll_twice_a_second(ended_)) {
            look.refresh();
            if (!same_device(then, look.seen(port))) {
                taken_out.request();
                return;
            }
        }
    });
}

DeviceWatch::~DeviceWatch()
{
    // Requested before the join, which would otherwise wait until the device changed.
    ended_.request();
    if (thread_.joinable())
        thread_.join();
}

}  // namespace tovan::station
