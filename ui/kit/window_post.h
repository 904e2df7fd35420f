// Calls handed to the window's thread from any thread without waiting: each
// runs there, in the order posted, when the window's event loop next turns.
// Made on the window's thread; it must outlive every thread that posts to it,
// and calls still waiting when it goes are dropped.
#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace tovan::kit {

class WindowPost {
public:
    WindowPost();
    ~WindowPost();
    WindowPost(const WindowPost&) = delete;
    WindowPost& operator=(const WindowPost&) = delete;

    void post(std::function<void()> call);
    // On the window's thread: runs every call waiting now, ahead of their
    // turn in the event loop (say, before what follows a worker's end).
    void run_waiting();

private:
    // The backend's part: has the window's thread call run_waiting() once.
    void wake();

    struct Native;
    std::mutex mutex_;
    std::deque<std::function<void()>> waiting_;
    bool woken_ = false;  // a wake is on its way and will see what is added
    std::unique_ptr<Native> native_;
};

}  // namespace tovan::kit
