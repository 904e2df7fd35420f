// What the main dialog shows of a download: the buttons, the progress window,
// the settling waits, the message boxes and the completion box.
#pragma once
#include <memory>

#include "transfer/download.h"
#include "ui/cprogress_ctrl_dlg.h"

namespace tovan::ui {

class CTovanDlg;

class StartHooks : public DownloadHooks {
public:
    explicit StartHooks(CTovanDlg& dialog);
    ~StartHooks() override;

    void started(const ImageLayout& layout) override;
    void step() override;
    void settle(unsigned index, unsigned count, unsigned ms) override;
    void progress_done() override;
    void message(const std::string& text) override;
    void completed() override;
    void finished(const DownloadOutcome& outcome) override;

private:
    CTovanDlg& dialog_;
    std::unique_ptr<CProgressCtrlDlg> progress_;
};

}  // namespace tovan::ui
