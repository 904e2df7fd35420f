#include "ui/kit/screens.h"

#include <algorithm>

#include "ui/kit/screen_areas.h"

namespace tovan::kit {

namespace {
// A piece this large is enough to see the window and drag it by its caption.
constexpr long long kGrabWidth = 64;
constexpr long long kGrabHeight = 32;
}  // namespace

bool visible_on_a_screen(long long x, long long y, int width, int height)
{
    // In 64 bits: a stored position may be anywhere in the int range.
    for (const ScreenArea& area : screen_work_areas()) {
        const long long left = std::max(x, area.left);
        const long long top = std::max(y, area.top);
        const long long right = std::min(x + width, area.left + area.width);
        const long long bottom = std::min(y + height, area.top + area.height);
        if (right - left >= std::min<long long>(kGrabWidth, width) &&
            bottom - top >= std::min<long long>(kGrabHeight, height))
            return true;
    }
    return false;
}

void primary_screen_origin(int& x, int& y)
{
    const ScreenArea area = primary_screen_work_area();
    x = static_cast<int>(area.left);
    y = static_cast<int>(area.top);
}

}  // namespace tovan::kit
