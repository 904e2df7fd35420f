#include "ui/dialog_download_observer.h"

#include "res/dialog_templates.h"
#include "ui/info_boxes.h"
#include "ui/kit/message_box.h"

namespace tovan::ui {

DialogDownloadObserver::DialogDownloadObserver(kit::Dialog& window) : window_(window) {}

DialogDownloadObserver::~DialogDownloadObserver() = default;

void DialogDownloadObserver::notify(const DownloadEvent& event)
{
    std::visit(OnEvent{
                   [this](const event::Started& e) { started(e.layout); },
                   [this](const event::Step&) {
                       if (progress_)
                           progress_->StepProgress();
                   },
                   [this](const event::ProgressDone&) { progress_.reset(); },
                   [](const event::Message& e) { kit::message_box(e.text); },
                   [](const event::Completed&) {
                       CSuccessDlg box;
                       box.DoModal();
                   },
                   [this](const event::Finished& e) { finished(e.outcome); },
                   // The settling waits show as steps; the wire is not shown.
                   [](const auto&) {},
               },
               event);
}

void DialogDownloadObserver::started(const ImageLayout& layout)
{
    window_.EnableItem(res::kIdFileButton, false);
    window_.EnableItem(res::kIdStartButton, false);
    progress_ = std::make_unique<CProgressCtrlDlg>(&window_);
    // Only the low 16 bits reach the bar; the bound of any image the
    // protocol carries fits.
    progress_->InitProgress(static_cast<std::uint16_t>(layout.step_range()));
    progress_->ShowWindow();
}

void DialogDownloadObserver::finished(const DownloadOutcome& outcome)
{
    window_.EnableItem(res::kIdFileButton, true);
    // After a start frame that was not written, Start waits for a new choice
    // of port or file.
    if (outcome.result != DownloadResult::StartWriteFailed)
        window_.EnableItem(res::kIdStartButton, true);
}

}  // namespace tovan::ui
