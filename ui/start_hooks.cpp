#include "ui/start_hooks.h"

#include "res/dialog_templates.h"
#include "ui/info_boxes.h"
#include "ui/kit/message_box.h"

namespace tovan::ui {

StartHooks::StartHooks(kit::Dialog& window, const SettleWait& settle_wait)
    : window_(window), settle_wait_(settle_wait)
{
}

StartHooks::~StartHooks() = default;

void StartHooks::started(const ImageLayout& layout)
{
    window_.EnableItem(res::kIdFileButton, false);
    window_.EnableItem(res::kIdStartButton, false);
    progress_ = std::make_unique<CProgressCtrlDlg>(&window_);
    // Only the low 16 bits reach the bar; the bound of any image the
    // protocol carries fits.
    progress_->InitProgress(static_cast<std::uint16_t>(layout.step_range()));
    progress_->ShowWindow();
}

void StartHooks::step()
{
    if (progress_)
        progress_->StepProgress();
}

void StartHooks::settle(unsigned, unsigned, unsigned ms)
{
    if (settle_wait_)
        settle_wait_(ms);
}

void StartHooks::progress_done() { progress_.reset(); }

void StartHooks::message(const std::string& text) { kit::message_box(text); }

void StartHooks::completed()
{
    CSuccessDlg box;
    box.DoModal();
}

void StartHooks::finished(const DownloadOutcome& outcome)
{
    window_.EnableItem(res::kIdFileButton, true);
    // After a start frame that was not written, Start waits for a new choice
    // of port or file.
    if (outcome.result != DownloadResult::StartWriteFailed)
        window_.EnableItem(res::kIdStartButton, true);
}

}  // namespace tovan::ui
