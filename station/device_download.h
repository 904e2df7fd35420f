// One device's download as send and station run it: open and set up the
// port, run the one download sequence with the device's observer, and collect
// how it ended; what it shows goes to `observer` as the events of `slot`. The
// caller reports the end, once the record is kept.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include "platform/resolved_port.h"
#include "station/device_download_observer.h"
#include "station/device_result.h"
#include "station/station_events.h"
#include "station/stop_request.h"
#include "transfer/port_setup.h"

namespace tovan::station {

// Opens a port, by its resolved path, for the download; open_port(), or one
// that waits for it.
using OpenFn = std::function<int(SerialLine& line, const std::string& device_path, Failure& failure)>;

struct DeviceJob {
    std::string image;
    SettleCountdown settle;
    const ImageDigest* checked = nullptr;  // when set, the bytes read must be this image
    OpenFn open = open_port;
    // Requested once the device is seen taken out, and on every stop.
    const StopRequest* taken_out = nullptr;
    // When set, called once the port is open and set up, just before the
    // device's first byte, with its result so far (its port and start): the
    // station records the device's start there. -1: the device is sent
    // nothing, its end is a log failure, and `begun.message` says why.
    std::function<int(DeviceResult& begun)> before_download = {};
};

[[nodiscard]] DeviceResult download_to_device(std::size_t slot, const ResolvedPort& port, const DeviceJob& job,
                                              StationObserver& observer, const StopRequest& stop);

}  // namespace tovan::station
