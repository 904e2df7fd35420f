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
    // Asks every download to stop before its next unit, with the exit status
    // the run ends with. The first request's status stays; later ones change
    // nothing.
    void request(ExitCode status);
    // A request whose reader asks only whether it came: exit_status() stays
    // kExitCompleted.
    void request() { request(kExitCompleted); }
    bool requested() const { return requested_.load(); }
    // The status the first request asked for; kExitCompleted before any.
    ExitCode exit_status() const { return status_.load(); }
    // Waits `ms` milliseconds, or until a stop is requested. True when stopped.
    bool wait_for(unsigned ms) const;
    // Called once, on the requesting thread, when the first request comes;
    // an empty one removes it.
    void on_request(std::function<void()> notify);

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::atomic<bool> requested_{false};
    std::atomic<ExitCode> status_{kExitCompleted};
    std::function<void()> notify_;
};

}  // namespace tovan::station
