#include "station/stop_request.h"

#include <chrono>

namespace tovan::station {

void StopRequest::request(ExitCode status)
{
    std::lock_guard lock(mutex_);
    if (requested())
        return;
    status_.store(status);
    requested_.store(true);
    changed_.notify_all();
    // Under the lock, so that whoever replaces the notice waits for it to end.
    if (notify_)
        notify_();
}

bool StopRequest::wait_for(unsigned ms) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return requested(); });
}

void StopRequest::on_request(std::function<void()> notify)
{
    std::lock_guard lock(mutex_);
    notify_ = std::move(notify);
}

}  // namespace tovan::station
