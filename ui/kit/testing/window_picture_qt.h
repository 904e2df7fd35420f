// A window's picture as a desktop shows it: a simple frame and title bar
// around what the window itself draws (the offscreen platform draws no frame).
#pragma once
#include <QImage>
#include <QWidget>

namespace tovan::kit::testing {

QImage window_picture(QWidget& window);

}  // namespace tovan::kit::testing
