// A window's picture as the desktop shows it: a simple frame and title bar
// around what the window itself draws.
#pragma once
#include <QImage>
#include <QWidget>

namespace tovan::screenshots {

QImage window_picture(QWidget& window);

}  // namespace tovan::screenshots
