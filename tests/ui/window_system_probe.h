// Looks at the program's windows as the window system sees them, over an X
// connection of its own: the captions a window manager shows, and the
// liveness pings (_NET_WM_PING) a window manager sends to tell a hung
// window from a live one.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct xcb_connection_t;

namespace tovan::test {

using Clock = std::chrono::steady_clock;

struct Ping {
    Clock::time_point sent;
    Clock::time_point answered;  // sent's value while unanswered
    bool was_answered() const { return answered != sent; }
};

class WindowSystemProbe {
public:
    WindowSystemProbe();  // connects to $DISPLAY
    ~WindowSystemProbe();
    WindowSystemProbe(const WindowSystemProbe&) = delete;
    WindowSystemProbe& operator=(const WindowSystemProbe&) = delete;

    bool connected() const { return connection_ != nullptr; }
    // The window's caption as a window manager reads it (_NET_WM_NAME, UTF-8).
    std::string caption(std::uint32_t window);

    // Pings `window` every `every` on a thread of its own until stop_pinging().
    void start_pinging(std::uint32_t window, std::chrono::milliseconds every);
    // Stops, then waits up to `grace` for answers still due; every ping sent.
    std::vector<Ping> stop_pinging(std::chrono::milliseconds grace);

private:
    std::uint32_t atom(const char* name);
    void ping_loop(std::uint32_t window, std::chrono::milliseconds every);
    void take_answers(int wait_ms);

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint32_t wm_protocols_ = 0;
    std::uint32_t net_wm_ping_ = 0;
    std::thread pinger_;
    std::atomic<bool> stop_{false};
    std::mutex pings_mutex_;
    std::vector<Ping> pings_;  // index = the ping's timestamp field
};

}  // namespace tovan::test
