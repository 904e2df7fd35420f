// The progress bar control of the Qt backend: the classic segmented look,
// range 0 to 100, at 0.
#pragma once
#include <QProgressBar>

namespace tovan::kit {

QProgressBar* make_progress_bar(QWidget* parent);

}  // namespace tovan::kit
