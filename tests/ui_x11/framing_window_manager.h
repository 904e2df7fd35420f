// A small reparenting window manager for the X server the tests run on: it
// puts each top-level window into a frame with a title bar and borders, and
// places frames as ICCCM window managers do: a window's position is its
// frame's with north-west gravity, its own with static gravity; a frame is
// kept from leaving the screen over its top or left edge. Like a desktop's
// window manager, it moves a frame without the window inside noticing, and
// tells the window its new place by a synthetic ConfigureNotify.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <thread>

struct xcb_connection_t;

namespace tovan::test {

struct FrameExtents {
    int left, top, right, bottom;
};

struct XRect {
    int x = 0, y = 0, width = 0, height = 0;
};

class FramingWindowManager {
public:
    // Manages the X server on $DISPLAY from its own thread until destroyed;
    // managing() is false when it could not (another window manager runs).
    explicit FramingWindowManager(FrameExtents extents);
    ~FramingWindowManager();
    FramingWindowManager(const FramingWindowManager&) = delete;
    FramingWindowManager& operator=(const FramingWindowManager&) = delete;

    bool managing() const { return connection_ != nullptr; }

private:
    struct Client {
        std::uint32_t frame = 0;
        int frame_x = 0, frame_y = 0;
        int width = 0, height = 0;  // the window's own
    };

    void run();
    void handle(const void* event);
    void manage(std::uint32_t window);
    void place(std::uint32_t window, int x, int y, int width, int height);
    bool static_gravity(std::uint32_t window);

    FrameExtents extents_;
    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::map<std::uint32_t, Client> clients_;  // by the framed window
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Where the X server has the window's outermost frame: the window's ancestor
// just below the root (the window itself with no window manager), in root
// coordinates, border included.
XRect frame_on_screen(std::uint32_t window);

}  // namespace tovan::test
