// The station: waits for devices on the ports it watches and sends the image
// to each device as it is plugged in, on a thread of its own while the others
// go on. A device that has been sent the image (whatever the end) has to be
// taken out before its port is used again, so a device left in the fixture is
// never sent it twice; a device put in under the same name between two looks
// is told apart by its node's identity. A device is sent its first byte only
// once its start is recorded in the device log, and its attempt is recorded
// there before its end is told. A port is watched by one station at
// a time (platform/port_claim.h): one that another station holds is left out
// and taken up once it is free, its device then to be taken out first, as
// that station may have sent it the image. A front end with a slot for at
// most `max_slots` ports gets no more: the rest are not watched. The station knows no window and no
// terminal: what happens goes to one observer as StationEvents.
// A send is the same engine run once: every port named gets a slot and is
// sent the image at once, whether a device is seen there or not, and the run
// ends when every download has ended.
#pragma once
#include <functional>
#include <vector>

#include "station/settle_countdown.h"
#include "station/monotonic_clock.h"
#include "station/port_selector.h"
#include "station/station_config.h"
#include "station/station_events.h"
#include "station/stop_request.h"

namespace tovan::station {

// The real station looks at the ports twice a second.
[[nodiscard]] bool poll_twice_a_second(const StopRequest& stop);

// What the station waits with, injectable for tests. No lock of the station
// is held while they are called, but where `clock` says.
struct StationIo {
    // On each slot's download thread, several at once: blocks for the wait,
    // ending early once its stop is requested; `tick` tells the observer.
    SettleCountdown settle = sleep_settle;
    // On the thread running run_station or run_send, between two looks at
    // the ports: waits until the next look (the downloads go on meanwhile),
    // or until `stop` is requested: true then. The station requests it on a
    // stop, and a send once its last download has ended.
    std::function<bool(const StopRequest& stop)> next_poll = poll_twice_a_second;
    // Seconds, monotonic. From every thread of the station, at once, and
    // under the tally's lock: it must not block.
    std::function<double()> clock = monotonic_seconds;
};

// Runs until `stop` is requested (returns its status: 129, 130 or 143), a
// record cannot be written (9) or the image changed or cannot be read (4),
// the last two once the downloads under way have ended; 2 when two ports name one device or more are
// named than `config.max_slots`, 4 when the image cannot be sent or is not
// the one expected, 9 when the log cannot be opened: those three before any
// device is sent the image. Blocks the calling thread: a window runs it on a
// thread of its own and requests `stop` to end it.
[[nodiscard]] int run_station(const StationConfig& config, const StationIo& io, StopRequest& stop,
                              StationObserver& observer);

// Sends the image once to each port `requests` names (resolve_ports), all at
// once; `config.ports` and `config.matches` are not read. Each device is
// watched through its download as a station's is; a port busy at the start
// fails at once. The exit status: the stop's (129, 130 or 143) when it
// interrupted a download; else 0 when every device completed, or the status
// of the first failed device in the order named; 9 when all completed but a
// record could not be kept. Before any device is tried: 2 for ports that
// cannot be resolved or name one device twice, 4 and 9 as run_station.
// `io.next_poll` paces the looks at the devices.
[[nodiscard]] int run_send(const std::vector<PortRequest>& requests, const StationConfig& config,
                           const StationIo& io, StopRequest& stop, StationObserver& observer);

}  // namespace tovan::station
