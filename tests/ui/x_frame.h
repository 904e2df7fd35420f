// Where the X server has a top-level window's frame, over an X connection of
// its own: what a window manager made of the window, not what the toolkit
// believes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// What the window manager lets the user do with the window
// (_NET_WM_ALLOWED_ACTIONS), by the actions' atom names
// ("_NET_WM_ACTION_CLOSE", ...); empty when no window manager has set it.
std::vector<std::string> allowed_actions(std::uint32_t window);

// What the window asks of its window manager's frame (_MOTIF_WM_HINTS): which
// fields count (flags), the functions and the decorations, as Motif's bits.
struct MotifHints {
    std::uint32_t flags = 0, functions = 0, decorations = 0;
};
std::optional<MotifHints> motif_hints(std::uint32_t window);

}  // namespace tovan::test
