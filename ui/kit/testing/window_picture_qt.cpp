/*
 * Grabs what the window draws as a pixmap and paints it into an RGB image, below a drawn title bar
 * with gradient, icon, caption and close box.
 */
#include "ui/kit/testing/window_picture_qt.h"

#include <QLinearGradient>
#include <QPainter>

namespace tovan::kit::testing {

namespace {
constexpr int kBorder = 3;
constexpr int kTitle = 20;
}  // namespace

QImage window_picture(QWidget& window)
{
    const QPixmap client = window.grab();
    // The border counts on both sides and the title bar once: a 200 by 100 client area gives a
    // picture of 206 by 126.
    QImage picture(client.width() + 2 * kBorder, client.height() + kTitle + 2 * kBorder,
                   QImage::Format_RGB32);
    picture.fill(QColor(0xd4, 0xd0, 0xc8));
    QPainter painter(&picture);

    const QRect title(kBorder, kBorder, client.width(), kTitle);
    QLinearGradient shade(title.topLeft(), title.topRight());
    shade.setColorAt(0, QColor(0x0a, 0x24, 0x6a));
    shade.setColorAt(1, QColor(0xa6, 0xca, 0xf0));
    painter.fillRect(title, shade);

    int text_left = title.left() + 4;
    if (!window.windowIcon().isNull()) {
        painter.drawPixmap(text_left, title.top() + 2, window.windowIcon().pixmap(16, 16));
        // The 16 pixels of the icon and a gap of 4; without an icon the caption starts in its
        // place.
        text_left += 20;
    }
    QFont font = window.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // text_left already includes the border, so the rectangle ends at x = title.width() - 20, five
    // pixels before the close box; a longer caption is clipped there.
    painter.drawText(QRect(text_left, title.top(), title.width() - text_left - 20, kTitle),
                     Qt::AlignVCenter | Qt::AlignLeft, window.windowTitle());

    // The close box.
    const QRect close(title.right() - 17, title.top() + 3, 15, 14);
    painter.fillRect(close, QColor(0xd4, 0xd0, 0xc8));
    painter.setPen(Qt::black);
    painter.drawLine(close.topLeft() + QPoint(4, 3), close.bottomRight() - QPoint(4, 3));
    painter.drawLine(close.topRight() + QPoint(-4, 3), close.bottomLeft() + QPoint(4, -3));

    painter.drawPixmap(kBorder, kBorder + kTitle, client);
    return picture;
}

}  // namespace tovan::kit::testing
