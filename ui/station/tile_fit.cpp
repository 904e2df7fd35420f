#include "ui/station/tile_fit.h"

#include <algorithm>

namespace tovan::station_ui {

int fitting_points(const kit::Dialog& window, const std::string& text, kit::Size room, bool bold, int largest)
{
    const auto fits = [&](int points) {
        const kit::Size taken = window.MeasureText(text, room.cx, points, bold);
        return taken.cx <= room.cx && taken.cy <= room.cy;
    };
    // The larger the letters, the more room they take: a search by halves.
    int low = kSmallestPoints;
    int high = std::max(largest, kSmallestPoints);
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (fits(middle))
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

// A point is 1/72 inch, a pixel 1/96 inch at the screens' usual density.
int points_for_pixels(int pixels) { return pixels * 3 / 4; }

}  // namespace tovan::station_ui
