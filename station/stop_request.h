// A request to stop, raised once and seen from other threads: between a
// download's units, in its settling waits, and by the loops that poll it.
// The station and send use one for the run's stop (a signal, the station
// window's stop), which carries the exit status it asks for; and plain ones,
// without a status, for one device taken out (its download and settling waits
// end) and for a device watch that has ended.
#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "station/exit_codes.h"

namespace tovan::station {

class StopRequest {
public:
    // Asks every download to stop before its next unit, from any thread,
    // with the exit status the run ends with. The first request's status
    // stays; later ones change nothing, and wait while the first is still
    // being told. kExitCompleted asks for nothing.
    void request(ExitCode status);
    // A request whose reader asks only whether it came: exit_status() stays
    // kExitCompleted.
    void request();
    // True once the first request has been told (see on_request).
    bool requested() const { return stopped_.load(); }
    // The status the first request asked for; kExitCompleted before any.
    ExitCode exit_status() const { return status_.load(); }
    // Waits `ms` milliseconds, or until a stop is requested. True when stopped.
    bool wait_for(unsigned ms) const;
    // `notify` is called once, when the first request comes: on the thread
    // that asked, with exit_status() set already but before requested() or a
    // waiter sees the stop, so that what is told of the stop comes before
    // anything the stop ends. No lock of this request is held but the one
    // that orders the call against on_request(): it may take the caller's
    // own locks, and while it blocks the stop waits for it. Replacing it
    // (an empty one removes it) waits for a call under way to return, so
    // the one replaced is never called once on_request() has returned.
    void on_request(std::function<void()> notify);

private:
    void raise(ExitCode status);

    // Held by the first request until it is told; guards asked_ and notify_.
    std::mutex telling_;
    bool asked_ = false;
    // Guards stopped_ for the waiters.
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::atomic<ExitCode> status_{kExitCompleted};
    std::atomic<bool> stopped_{false};
    std::function<void()> notify_;
};

}  // namespace tovan::station
