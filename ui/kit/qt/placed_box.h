// The toolkit's own boxes (the message box, the file dialog) opened by the
// kit's placement rule over the main window (ui/kit/modal_placement.h).
#pragma once
#include <QWidget>

namespace tovan::kit {

// Puts a box that is being shown centred over the main window, on its
// screen; a hidden main window, or none, leaves the box where the toolkit
// puts it.
void place_over_main_window(QWidget& box);

// A box placed once it has sized itself as it is shown, before it reaches
// the screen.
template <class Box>
class PlacedBox : public Box {
public:
    using Box::Box;

protected:
    void showEvent(QShowEvent* event) override
    {
        Box::showEvent(event);
        place_over_main_window(*this);
    }
};

}  // namespace tovan::kit
