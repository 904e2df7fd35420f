/*
 * Reports the work areas of the screens, which leave out the taskbar, as an origin with a width
 * and height.
 */
#include "ui/kit/screen_areas.h"

#include <windows.h>

namespace tovan::kit {

namespace {

ScreenArea area_of(const RECT& rect)
{
    // Edges can be negative left of the primary screen: left -1920 and right 0 give width 1920.
    return {rect.left, rect.top, static_cast<long long>(rect.right) - rect.left,
            static_cast<long long>(rect.bottom) - rect.top};
}

BOOL CALLBACK add_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM areas)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (::GetMonitorInfoW(monitor, &info))
        reinterpret_cast<std::vector<ScreenArea>*>(areas)->push_back(area_of(info.rcWork));
    // TRUE keeps the enumeration going, so a monitor whose query fails is merely left out.
    return TRUE;
}

}  // namespace

std::vector<ScreenArea> screen_work_areas()
{
    std::vector<ScreenArea> areas;
    ::EnumDisplayMonitors(nullptr, nullptr, add_monitor, reinterpret_cast<LPARAM>(&areas));
    return areas;
}

ScreenArea primary_screen_work_area()
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // The primary screen's top-left corner is the origin of the desktop's coordinates.
    if (!::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info))
        return {};
    return area_of(info.rcWork);
}

}  // namespace tovan::kit
