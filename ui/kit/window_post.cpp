// What posting does the same way on every backend: one queue, and one wake
// on its way at a time.
#include "ui/kit/window_post.h"

namespace tovan::kit {

void WindowPost::post(std::function<void()> call)
{
    bool wake_now = false;
    {
        const std::lock_guard lock(mutex_);
        waiting_.push_back(std::move(call));
        wake_now = !woken_;
        woken_ = true;
    }
    if (wake_now)
        wake();
}

void WindowPost::run_waiting()
{
    std::deque<std::function<void()>> calls;
    {
        const std::lock_guard lock(mutex_);
        calls.swap(waiting_);
        woken_ = false;
    }
    for (const auto& call : calls)
        call();
}

}  // namespace tovan::kit
