// Work that runs on a worker thread beside the window's event loop, so that
// the windows keep answering while it runs. The worker hands what the windows
// must show to the window's thread one call at a time and waits until each
// has been handled there: the order of what the user sees stays the worker's.
#pragma once
#include <functional>
#include <memory>

namespace tovan::kit {

class BackgroundTask {
public:
    BackgroundTask();
    // Waits for running work, still serving its calls.
    ~BackgroundTask();
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

    // On the window's thread: starts `work` on a worker thread and returns at
    // once; `done` runs on the window's thread after `work` has returned.
    // False, and nothing started, while earlier work still runs.
    [[nodiscard]] bool start(std::function<void()> work, std::function<void()> done = {});
    // True from start() until `done` has run.
    bool running() const;

    // From the worker: runs `call` on the window's thread and returns once it
    // has run there. From the window's thread: runs it at once.
    void call_on_window_thread(const std::function<void()>& call);

    // On the window's thread: handles events until the work and its `done`
    // have run. Returns at once when nothing runs.
    void wait();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tovan::kit
