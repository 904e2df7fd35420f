// A Windows console tells a program of no resize but through its input,
// which is the user's: the view reads the window's size at each redraw.
#include "platform/terminal_resize.h"

namespace tovan {

struct ResizeWatch::Impl {};

ResizeWatch::ResizeWatch(std::function<void()>) {}

ResizeWatch::~ResizeWatch() = default;

}  // namespace tovan
