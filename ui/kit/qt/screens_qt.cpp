#include "ui/kit/screens.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace tovan::kit {

namespace {
// A piece this large is enough to see the window and drag it by its caption.
constexpr long long kGrabWidth = 64;
constexpr long long kGrabHeight = 32;
}  // namespace

bool visible_on_a_screen(long long x, long long y, int width, int height)
{
    // In 64 bits: a stored position may be anywhere in the int range.
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        const long long left = std::max<long long>(x, area.left());
        const long long top = std::max<long long>(y, area.top());
        const long long right = std::min<long long>(x + width, area.left() + static_cast<long long>(area.width()));
        const long long bottom = std::min<long long>(y + height, area.top() + static_cast<long long>(area.height()));
        if (right - left >= std::min<long long>(kGrabWidth, width) &&
            bottom - top >= std::min<long long>(kGrabHeight, height))
            return true;
    }
    return false;
}

void primary_screen_origin(int& x, int& y)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    x = area.left();
    y = area.top();
}

}  // namespace tovan::kit
