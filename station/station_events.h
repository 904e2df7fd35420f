// What a station or a send tells its front end: one event type, delivered to
// one observer function from whichever thread the event happens on. The
// events of one slot arrive in order: SlotAdded once; then for every device
// Plugged, Progress, Settling and SlotMessage as its download goes, Finished
// once its record is written, RemoveDevice, and Removed once it is taken out.
// A send's slot has one device, sent to at once: SlotAdded, then Progress,
// Settling and SlotMessage, and Finished; its tallies are none, and Ended
// carries every port's end.
//
// Which thread tells what, and the station's lock held while it does:
//  - the thread calling run_station or run_send, which looks at the ports: ImageChecked,
//    ImageFailed, PortsRefused, SlotAdded, Plugged, Removed, RemoveDevice
//    for a device held over, the first TallyChanged, the notices about
//    ports and matches and a log that cannot be opened, and Ended, last,
//    once every other thread has ended and no Stopping can come; no lock;
//  - a slot's download thread: Progress, Settling, SlotMessage, Finished,
//    RemoveDevice, and the LogFailed and ImageChanged notices; no lock held.
//    Its TallyChanged under the lock that orders the tallies: another
//    device's tally waits for it, nothing else does;
//  - the thread writing a record (a download thread, or run_station's as
//    the log opens): the LogReopened notice, under the log's lock, which
//    every other device's record waits for;
//  - the thread that asked for the stop (the window's, the stop source's):
//    Stopping, under the stop request's telling lock (station/stop_request.h),
//    before any thread sees the stop: the stop, and the station's end,
//    wait for it to return.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/port_listing.h"
#include "station/device_result.h"
#include "station/log_link.h"
#include "station/tally.h"
#include "transfer/download_event.h"
#include "transfer/sha256.h"

namespace tovan::station {
namespace event {

// The image was read through for its SHA-256, before any device is sent it.
struct ImageChecked {
    std::string name;  // the file name
    std::uint64_t length = 0;
    Sha256Digest sha256{};
    std::optional<Sha256Digest> expected;
    bool matches = true;  // no SHA-256 expected, or the one expected
    std::string image;    // its path
};
// The image cannot be sent, or is not the one expected: nothing is flashed.
struct ImageFailed {
    std::string image;  // its path
    std::string message;
    std::string hint;
    bool other_sha256 = false;  // it is read whole, but not the image expected
};
// Two of the ports name one device, or more are named than the front end
// has slots for: the station does not start.
struct PortsRefused {
    std::string message;
    std::size_t limit = 0;  // the slots there are, when too many are named
};
struct SlotAdded {
    std::size_t slot = 0;  // counted from 0 in the order the slots appear
    std::string port;
    // False for a send's port: its device is sent the image at once, with no
    // Plugged before, and nothing after its Finished.
    bool waits = true;
};
// A device was plugged in: its USB identity where known.
struct Plugged {
    std::size_t slot = 0;
    PortInfo identity;
};
// The slot's download: every event it shows, on the download's thread.
// Pointers in the event (a unit's bytes, a reply's frame) hold only while
// the observer is called.
struct Progress {
    std::size_t slot = 0;
    DownloadEvent event;
};
// A settling wait: `left_ms` still to go; `first` on its first tick.
struct Settling {
    std::size_t slot = 0;
    unsigned index = 0, count = 0, left_ms = 0;
    bool first = false;
};
// A message of the station about the slot's device, in the command line's
// words: the port is busy, where the download was stopped, the device taken
// out while storing. `about` and `holders` for a front end that words it.
struct SlotMessage {
    enum class About {
        Ending,    // how the download ended short: stopped, taken out, port failed
        PortBusy,  // held by another program as it appeared: waited for
    };
    std::size_t slot = 0;
    std::string text;
    About about = About::Ending;
    std::string holders;  // PortBusy: who holds the port, " (pid N name)"; empty when unknown
};
// The device's end, after its record was written; the hint for a failure.
struct Finished {
    std::size_t slot = 0;
    DeviceResult result;
    std::string hint;
    // The device log's head just after this record: no sha256 when there is
    // no log, no chain, or no record was written.
    LogHead log_head{};
};
// The device is to be taken out before its port is used again: after its
// end, or at the start for a device held over from an earlier run
// (StationConfig::awaiting_removal), with no Plugged before it.
struct RemoveDevice {
    std::size_t slot = 0;
};
struct Removed {
    std::size_t slot = 0;
};
struct TallyChanged {
    Tally tally;
};
// A line about the device log, the image or the ports, which concerns no one
// slot: `text` in the command line's words, `about` and `log` for a front
// end that words it.
struct Notice {
    enum class About {
        LogReopened,  // moved or deleted, and opened again at its path
        LogFailed,    // cannot be opened or written: no new device is taken
        ImageChanged,  // changed or cannot be read since it was checked: no new device is taken
        MatchNotUsb,     // a name pattern took a port with no USB identity
        MatchesNothing,  // a pattern or selector had no port at the start
        PortHeld,        // another station watches the port: left out until it lets go
        BeyondLimit,     // a matched port past the slots there are: not watched
    };
    std::string text;
    About about = About::LogFailed;
    std::string log;      // the log's path
    std::string image;    // ImageChanged: the image's path
    std::string port;     // MatchNotUsb, PortHeld, BeyondLimit: the port
    std::string pattern;  // MatchNotUsb: the pattern that took the port; MatchesNothing: the pattern or selector
    PortHolder holder;    // PortHeld: the other station, pid 0 when unknown
    std::size_t limit = 0;  // BeyondLimit: the slots there are
    int error = 0;        // LogFailed, ImageChanged: the system's code, 0 when none
    FailureCause refusal = FailureCause::Other;  // LogFailed: LogIsImage or LogNotALog when the file was refused
};
// A notice with its words, its kind and the log; what else its kind names is
// set by the caller.
inline Notice notice_of(const std::string& text, Notice::About about, const std::string& log)
{
    Notice notice;
    notice.text = text;
    notice.about = about;
    notice.log = log;
    return notice;
}
// A stop was asked for: the units on the wire finish, then the station ends.
struct Stopping {};
// The run's end, on every way out: also when it did not start (ports
// refused, the image, the log), with an empty tally and `refusal` saying why.
struct Ended {
    Tally tally;
    int exit_status = 0;
    // A send's: every port's end, in the order the ports were named (none
    // when it did not start). A station's run has none.
    std::optional<std::vector<DeviceResult>> results;
    std::string refusal;
    // The device log's head, read under its lock as the run ends: no sha256
    // when there is no log, no chain, or it could not be read.
    LogHead log_head{};
};

}  // namespace event

using StationEvent =
    std::variant<event::ImageChecked, event::ImageFailed, event::PortsRefused, event::SlotAdded, event::Plugged,
                 event::Progress, event::Settling, event::SlotMessage, event::Finished, event::RemoveDevice,
                 event::Removed, event::TallyChanged, event::Notice, event::Stopping, event::Ended>;

class StationObserver {
public:
    virtual ~StationObserver() = default;
    // Called from any of the station's threads, and from the one that asked
    // for the stop, as above; two threads may call it at once. The station
    // goes on once it returns, so it may block only briefly: on a download
    // thread it holds up that device between its units, on the looking
    // thread every plug-in and removal. Told Stopping, it must not ask for
    // the stop again (the telling lock is not reentrant). The events of one
    // slot, and the tallies, come in order.
    virtual void notify(const StationEvent& event) = 0;
};

}  // namespace tovan::station
