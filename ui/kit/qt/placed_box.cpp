#include "ui/kit/qt/placed_box.h"

#include "ui/kit/modal.h"
#include "ui/kit/modal_placement.h"
#include "ui/kit/qt/window_frame.h"

namespace tovan::kit {

void place_over_main_window(QWidget& box)
{
    const Dialog* owner = main_window();
    if (!owner || !owner->IsWindowVisible())
        return;
    const QSize frame = frame_size(box, owner->widget());
    const Point at = modal_box_origin(*owner, {frame.width(), frame.height()});
    place_frame(box, QPoint(at.x, at.y));
}

}  // namespace tovan::kit
