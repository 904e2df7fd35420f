// Fonts chosen by measuring, so that a text fits its control whatever the
// window's size: the largest point size, in the dialog's face, at which the
// text wrapped to the control's width takes no more than its room.
#pragma once
#include <string>

#include "ui/kit/dialog.h"

namespace tovan::station_ui {

// Below this a text is not made smaller: it is cut instead.
inline constexpr int kSmallestPoints = 6;

// From kSmallestPoints to `largest`.
int fitting_points(const kit::Dialog& window, const std::string& text, kit::Size room, bool bold, int largest);
// The largest point size whose letters stand no taller than `pixels`
// (at most: a line is taller than its letters).
int points_for_pixels(int pixels);

}  // namespace tovan::station_ui
