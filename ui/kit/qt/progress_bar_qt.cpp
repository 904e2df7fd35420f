// The progress bar control of the Qt backend.
#include "ui/kit/qt/progress_bar_qt.h"

namespace tovan::kit {

QProgressBar* make_progress_bar(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setTextVisible(false);
    bar->setRange(0, 100);
    bar->setValue(0);
    // Segmented, as the classic bar draws it.
    bar->setStyleSheet(QStringLiteral(
        "QProgressBar { border: 1px solid #808080; background: #ffffff; padding: 1px; }"
        "QProgressBar::chunk { background: #000080; width: 6px; margin-right: 2px; }"));
    return bar;
}

}  // namespace tovan::kit
