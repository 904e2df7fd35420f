#include "ui/kit/qt/window_frame.h"

#include <QWidget>
#include <QWindow>

namespace tovan::kit {

void place_frame(QWidget& window, QPoint origin)
{
    // The widget's record of its place and size and the window's agree, so
    // that showing the widget does not place the window again (as the inner
    // window's).
    window.winId();
    window.move(origin);
    QWindow* handle = window.windowHandle();
    if (handle->size() != window.size())
        handle->resize(window.size());
    handle->setFramePosition(origin);
}

QSize frame_size(const QWidget& window, const QWidget* like)
{
    QSize frame = window.frameGeometry().size();
    // No margins yet: not framed yet (or no window manager, where `like`
    // has none either).
    if (!has_frame(window) && like && like->isVisible())
        frame += like->frameGeometry().size() - like->size();
    return frame;
}

bool has_frame(const QWidget& window) { return window.frameGeometry().size() != window.size(); }

}  // namespace tovan::kit
