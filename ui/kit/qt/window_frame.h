// A top-level window's frame with the Qt backend: placed by its outer
// corner whatever the window manager's frame, and its size before the
// window manager has framed it.
#pragma once
#include <QPoint>
#include <QSize>

class QWidget;

namespace tovan::kit {

// Puts the frame's top-left corner at `origin`, shown or not yet shown. The
// corner goes to the window system as the frame's (north-west gravity on
// X11): given before the window manager framed the window, it would
// otherwise be taken for the inner window's.
void place_frame(QWidget& window, QPoint origin);

// The frame's size. A window its window manager has not framed yet is taken
// to get the frame `like` has (the same decorations), when `like` is shown.
QSize frame_size(const QWidget& window, const QWidget* like);

// Whether a window manager has framed the window.
bool has_frame(const QWidget& window);

}  // namespace tovan::kit
