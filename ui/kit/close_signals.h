// The signals that ask a program to end (SIGINT, SIGTERM, SIGHUP; on Windows
// the console's Ctrl-C, Ctrl-Break and close), delivered to the window's
// thread as a close request instead of ending the process where it stands.
// The requests come from the process's stop source (platform/stop_source.h).
#pragma once
#include <functional>
#include <memory>

namespace tovan::kit {

class CloseSignals {
public:
    // From now on each such signal calls `on_request` on the window's thread.
    explicit CloseSignals(std::function<void()> on_request);
    // Gives the signals back their former handling.
    ~CloseSignals();
    CloseSignals(const CloseSignals&) = delete;
    CloseSignals& operator=(const CloseSignals&) = delete;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tovan::kit
