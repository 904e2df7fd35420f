// A request to end a send early, raised once (by a signal) and seen by every
// download thread: between units, and in its settling waits.
#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "station/exit_codes.h"

namespace tovan::station {

class StopRequest {
public:
    // Asks every download to stop before its next unit. The first request's
    // status stays; later ones change nothing.
    void request(ExitCode status);
    bool requested() const { return status_.load() != kExitCompleted; }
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
    std::atomic<ExitCode> status_{kExitCompleted};
    std::function<void()> notify_;
};

}  // namespace tovan::station
