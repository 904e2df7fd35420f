#include "ui/kit/modal_placement.h"

#include <algorithm>
#include <limits>

namespace tovan::kit {

namespace {

// How far [first, first + length) and [start, start + extent) overlap
// (positive) or lie apart (the gap, negative).
long long overlap(long long first, long long length, long long start, long long extent)
{
    return std::min(first + length, start + extent) - std::max(first, start);
}

// The owner's screen: the most of its frame, else the smallest gap across
// plus down.
const ScreenArea* owners_screen(Point origin, Size size, const std::vector<ScreenArea>& screens)
{
    const ScreenArea* best = nullptr;
    long long best_score = std::numeric_limits<long long>::min();
    for (const ScreenArea& screen : screens) {
        const long long across = overlap(origin.x, size.cx, screen.left, screen.width);
        const long long down = overlap(origin.y, size.cy, screen.top, screen.height);
        // An overlap scores its area, a screen apart minus its gap (and one,
        // below every overlap).
        const long long score = across > 0 && down > 0 ? across * down
                                                       : std::min(across, 0LL) + std::min(down, 0LL) - 1;
        if (score > best_score) {
            best_score = score;
            best = &screen;
        }
    }
    return best;
}

// `start` moved so that [start, start + length) lies within the screen's
// span, its start first where both cannot.
long long kept_within(long long start, long long length, long long span_start, long long span_length)
{
    return std::max(std::min(start, span_start + span_length - length), span_start);
}

}  // namespace

Point modal_box_origin(Point owner_origin, Size owner_size, Size box, const std::vector<ScreenArea>& screens)
{
    long long x = owner_origin.x + (static_cast<long long>(owner_size.cx) - box.cx) / 2;
    long long y = owner_origin.y + (static_cast<long long>(owner_size.cy) - box.cy) / 2;
    if (const ScreenArea* screen = owners_screen(owner_origin, owner_size, screens)) {
        x = kept_within(x, box.cx, screen->left, screen->width);
        y = kept_within(y, box.cy, screen->top, screen->height);
    }
    return {static_cast<int>(x), static_cast<int>(y)};
}

Point modal_box_origin(const Dialog& owner, Size box)
{
    return modal_box_origin(owner.GetWindowOrigin(), owner.GetWindowSize(), box, screen_work_areas());
}

Point screen_box_origin(Size box)
{
    // The screen is the owner here, and the box kept on it.
    const ScreenArea screen = primary_screen_work_area();
    return modal_box_origin({static_cast<int>(screen.left), static_cast<int>(screen.top)},
                            {static_cast<int>(screen.width), static_cast<int>(screen.height)}, box, {screen});
}

}  // namespace tovan::kit
