// Dialog units to pixels, from the dialog font's metrics as the platform does
// it: a horizontal unit is a quarter of the font's average character width, a
// vertical unit an eighth of its character height.
#pragma once
#include <QFont>
#include <QRect>

namespace tovan::kit {

// The dialog font: the template's face at its point size, IPA P Gothic standing
// in where that face is missing.
QFont dialog_font(const char* face, int point_size);

struct DialogMetrics {
    int average_width = 0;  // of "A".."Z" "a".."z", rounded
    int height = 0;         // the character height

    QRect to_pixels(int x, int y, int cx, int cy) const;
};

DialogMetrics metrics_of(const QFont& font);

}  // namespace tovan::kit
