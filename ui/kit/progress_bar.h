// A progress bar that steps by a set increment and, stepped past its upper
// bound, starts over from its lower bound. Bound to its control by
// DDX_Control; it keeps the range and position and shows them there.
#pragma once

namespace tovan::kit {

class Dialog;

class ProgressBar {
public:
    void SetRange(int lower, int upper);
    void SetStep(int step) { step_ = step; }
    // One step; the position before it.
    int StepIt();
    int GetPos() const { return position_; }

    // Shows the bar on the control `id` of `dialog` from now on.
    void Attach(Dialog& dialog, int id);

private:
    void show() const;

    Dialog* dialog_ = nullptr;
    int id_ = 0;
    int lower_ = 0;
    int upper_ = 100;
    int step_ = 10;
    int position_ = 0;
};

}  // namespace tovan::kit
