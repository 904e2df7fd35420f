// Where a window can be seen: the screens the window system has now.
#pragma once

namespace tovan::kit {

// True when a window of `width` x `height` with its top-left corner at x, y
// shows enough of itself on some screen to be seen and grabbed.
bool visible_on_a_screen(long long x, long long y, int width, int height);

// The top-left corner of the primary screen's free area.
void primary_screen_origin(int& x, int& y);

}  // namespace tovan::kit
