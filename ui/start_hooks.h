// What the main dialog shows of a download: the buttons, the progress window,
// the settling waits, the message boxes and the completion box. It sees the
// dialog only as a kit window and its settling wait.
#pragma once
#include <functional>
#include <memory>

#include "transfer/download.h"
#include "ui/cprogress_ctrl_dlg.h"
#include "ui/kit/dialog.h"

namespace tovan::ui {

// Waits out one settling wait of `ms` milliseconds, on the transfer's worker.
using SettleWait = std::function<void(unsigned ms)>;

class StartHooks : public DownloadHooks {
public:
    // `window` holds the File and Start buttons and owns the progress window;
    // `settle_wait` is read at each wait. Both outlive the hooks.
    StartHooks(kit::Dialog& window, const SettleWait& settle_wait);
    ~StartHooks() override;

    void started(const ImageLayout& layout) override;
    void step() override;
    void settle(unsigned index, unsigned count, unsigned ms) override;
    void progress_done() override;
    void message(const std::string& text) override;
    void completed() override;
    void finished(const DownloadOutcome& outcome) override;

private:
    kit::Dialog& window_;
    const SettleWait& settle_wait_;
    std::unique_ptr<CProgressCtrlDlg> progress_;
};

}  // namespace tovan::ui
