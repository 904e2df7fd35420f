/*
 * Builds the dialog font, measures it and scales template rectangles from dialog units to pixels.
 */
#include "ui/kit/qt/dialog_units.h"

#include <QFontMetrics>
#include <QStringList>

namespace tovan::kit {

namespace {
constexpr char kStandIn[] = "IPAPGothic";
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kAlphabetLength = 52;
}  // namespace

QFont dialog_font(const char* face, int point_size)
{
    QFont font;
    font.setFamilies(QStringList{QString::fromUtf8(face), QString::fromLatin1(kStandIn)});
    font.setPointSize(point_size);
    return font;
}

DialogMetrics metrics_of(const QFont& font)
{
    const QFontMetrics fm(font);
    const int width = fm.horizontalAdvance(QString::fromLatin1(kAlphabet));
    // Adding half the divisor rounds to nearest: an advance of 390 gives (390 + 26) / 52 = 8,
    // where plain division gives 7.
    return {(width + kAlphabetLength / 2) / kAlphabetLength, fm.height()};
}

QRect DialogMetrics::to_pixels(int x, int y, int cx, int cy) const
{
    // Multiplying first keeps the precision: 6 units at width 7 give 42 / 4 = 10.
    return {x * average_width / 4, y * height / 8, cx * average_width / 4, cy * height / 8};
}

}  // namespace tovan::kit
