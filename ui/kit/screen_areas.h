// The screens' free areas (without task bars and docks), as the backend's
// window system reports them; ui/kit/screens.cpp decides from them where a
// window can be seen.
#pragma once
#include <vector>

namespace tovan::kit {

struct ScreenArea {
    long long left = 0;
    long long top = 0;
    long long width = 0;
    long long height = 0;
};

std::vector<ScreenArea> screen_work_areas();
ScreenArea primary_screen_work_area();

}  // namespace tovan::kit
