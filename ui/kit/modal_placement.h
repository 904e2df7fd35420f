// Where a modal box opens: centred over its owner's window and kept wholly on
// the owner's screen. Both backends place their boxes by this rule.
#pragma once
#include <vector>

#include "ui/kit/dialog.h"
#include "ui/kit/screen_areas.h"

namespace tovan::kit {

// The frame origin for a box of frame size `box` over an owner whose frame
// is at `owner_origin` with `owner_size`. The owner's screen is the work
// area holding most of the owner's frame, else the nearest one. A box larger
// than that screen keeps its top-left corner, caption and all, on it. With
// no screens known the box is only centred.
Point modal_box_origin(Point owner_origin, Size owner_size, Size box, const std::vector<ScreenArea>& screens);

// The same for a box over `owner` as it stands, on the screens there are now.
Point modal_box_origin(const Dialog& owner, Size box);

// The frame origin for a box with no owner to stand over: centred on the
// primary screen's free area, as the system puts such a box on Windows.
Point screen_box_origin(Size box);

}  // namespace tovan::kit
