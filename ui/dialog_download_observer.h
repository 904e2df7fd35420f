// What the main dialog shows of a download: the buttons, the progress window,
// the message boxes and the completion box. It sees the dialog only as a kit
// window.
#pragma once
#include <memory>

#include "transfer/download_event.h"
#include "ui/cprogress_ctrl_dlg.h"
#include "ui/kit/dialog.h"

namespace tovan::ui {

class DialogDownloadObserver : public DownloadObserver {
public:
    // `window` holds the File and Start buttons and owns the progress window;
    // it outlives the observer.
    explicit DialogDownloadObserver(kit::Dialog& window);
    ~DialogDownloadObserver() override;

    void notify(const DownloadEvent& event) override;

private:
    void started(const ImageLayout& layout);
    void finished(const DownloadOutcome& outcome);

    kit::Dialog& window_;
    std::unique_ptr<CProgressCtrlDlg> progress_;
};

}  // namespace tovan::ui
