/*
 * Centres a box by its size including the frame, using the main window as reference only while
 * that is visible.
 */
#include "ui/kit/qt/placed_box.h"

#include "ui/kit/modal.h"
#include "ui/kit/modal_placement.h"

namespace tovan::kit {

bool place_modal_box(QWidget& box)
{
    const Dialog* main = main_window();
    const QWidget* shown = main && main->IsWindowVisible() ? main->widget() : nullptr;
    const QSize frame = frame_size(box, shown);
    const Size size{frame.width(), frame.height()};
    const Point at = shown ? modal_box_origin(*main, size) : screen_box_origin(size);
    place_frame(box, QPoint(at.x, at.y));
    return shown || has_frame(box);
}

}  // namespace tovan::kit
