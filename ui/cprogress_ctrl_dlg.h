// The progress window (template 134): modeless, created hidden, one bar that
// steps by 1 and whose every step lets the windows handle their waiting events.
#pragma once
#include <cstdint>

#include "ui/kit/dialog.h"
#include "ui/kit/progress_bar.h"

namespace tovan::ui {

class CProgressCtrlDlg : public kit::Dialog {
public:
    // Creates the window at once, hidden, at the top-left corner of the
    // owner's client area.
    explicit CProgressCtrlDlg(kit::Dialog* owner = nullptr);

    // The range 0 to upper, the step 1.
    void InitProgress(std::uint16_t upper);
    // One step of the bar, then one pass over the event queue.
    void StepProgress();

    int position() const { return m_progress.GetPos(); }

protected:
    void DoDataExchange(kit::DataExchange& dx) override;

private:
    kit::ProgressBar m_progress;
};

}  // namespace tovan::ui
