#include "station/stop_request.h"

#include <chrono>

namespace tovan::station {

void StopRequest::request(ExitCode status)
{
    if (status != kExitCompleted)
        raise(status);
}

void StopRequest::request()
{
    raise(kExitCompleted);
}

void StopRequest::raise(ExitCode status)
{
    // Held through the telling, so that whoever replaces the notice waits
    // for it to end, and a second request for the stop it asked for.
    std::lock_guard telling(telling_);
    if (asked_)
        return;
    asked_ = true;
    status_.store(status);
    if (notify_)
        notify_();
    {
        std::lock_guard lock(mutex_);
        stopped_.store(true);
    }
    changed_.notify_all();
}

bool StopRequest::wait_for(unsigned ms) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return requested(); });
}

void StopRequest::on_request(std::function<void()> notify)
{
    std::lock_guard telling(telling_);
    notify_ = std::move(notify);
}

}  // namespace tovan::station
