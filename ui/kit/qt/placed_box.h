// The toolkit's own boxes (the message box, the file dialog) opened by the
// kit's placement rule (ui/kit/modal_placement.h).
#pragma once
#include <QWidget>

#include "ui/kit/qt/window_frame.h"

namespace tovan::kit {

// Puts a box that is being shown centred over the main window, on its
// screen; with the main window hidden (at start-up), or none, centred on
// the primary screen. False while the box's frame is not known: a window
// manager frames a window only once it is shown, and no shown main window
// tells that frame's size. Such a box is placed again once framed.
bool place_modal_box(QWidget& box);

// A box placed once it has sized itself as it is shown, before it reaches
// the screen, and once more as its frame arrives if that was not known.
template <class Box>
class PlacedBox : public Box {
public:
    using Box::Box;

protected:
    void showEvent(QShowEvent* event) override
    {
        Box::showEvent(event);
        frame_known_ = place_modal_box(*this);
    }

    // The window manager's frame arrives as a move of the window inside it.
    void moveEvent(QMoveEvent* event) override
    {
        Box::moveEvent(event);
        if (!frame_known_ && this->isVisible() && has_frame(*this))
            frame_known_ = place_modal_box(*this);
    }

private:
    bool frame_known_ = true;
};

}  // namespace tovan::kit
