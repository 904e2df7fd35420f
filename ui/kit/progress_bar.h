// A progress bar that steps by a set increment and, stepped past its upper
// bound, starts over from its lower bound.
#pragma once
#include <QProgressBar>

namespace tovan::kit {

class ProgressBar : public QProgressBar {
public:
    explicit ProgressBar(QWidget* parent);

    void set_step(int step) { step_ = step; }
    void step_it();

private:
    int step_ = 10;
};

}  // namespace tovan::kit
