/*
 * Reports the screens' areas without space reserved by the system, such as taskbars. The
 * application object must exist first.
 */
#include "ui/kit/screen_areas.h"

#include <QGuiApplication>
#include <QScreen>

namespace tovan::kit {

namespace {

ScreenArea area_of(const QRect& rect) { return {rect.left(), rect.top(), rect.width(), rect.height()}; }

}  // namespace

std::vector<ScreenArea> screen_work_areas()
{
    std::vector<ScreenArea> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.push_back(area_of(screen->availableGeometry()));
    return areas;
}

ScreenArea primary_screen_work_area()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no screen attached the caller gets a value-initialised area.
    return screen ? area_of(screen->availableGeometry()) : ScreenArea{};
}

}  // namespace tovan::kit
