// Where the X server has a top-level window's frame, over an X connection of
// its own: what a window manager made of the window, not what the toolkit
// believes.
#pragma once
#include <cstdint>
#include <optional>

namespace tovan::test {

struct XRect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct XPoint {
    int x = 0, y = 0;
};

struct FrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
};

// The window's outermost frame: its ancestor just below the root (the
// window itself with no window manager), in root coordinates, border
// included.
XRect frame_on_screen(std::uint32_t window);

// The top-left corner of the window's own area, inside any frame, in root
// coordinates.
XPoint client_origin_on_screen(std::uint32_t window);

// The frame around the window as its window manager declares it
// (_NET_FRAME_EXTENTS); none when no window manager has set it.
std::optional<FrameExtents> declared_frame_extents(std::uint32_t window);

}  // namespace tovan::test
