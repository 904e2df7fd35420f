#include "ui/kit/progress_bar.h"

namespace tovan::kit {

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent)
{
    setTextVisible(false);
    // The position starts at 0, as the classic bar's does.
    setValue(0);
    // Segmented, as the classic bar draws it.
    setStyleSheet(QStringLiteral(
        "QProgressBar { border: 1px solid #808080; background: #ffffff; padding: 1px; }"
        "QProgressBar::chunk { background: #000080; width: 6px; margin-right: 2px; }"));
}

void ProgressBar::step_it()
{
    const int next = value() + step_;
    setValue(next > maximum() ? minimum() : next);
}

}  // namespace tovan::kit
