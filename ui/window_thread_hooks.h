// Download hooks for a download that runs on a worker: every call is carried
// to the window's thread and handled there before the download goes on. The
// settling waits stay on the worker, so the windows answer through them.
#pragma once
#include "transfer/download.h"
#include "ui/kit/background_task.h"

namespace tovan::ui {

class WindowThreadHooks : public DownloadHooks {
public:
    WindowThreadHooks(kit::BackgroundTask& task, DownloadHooks& window_hooks)
        : task_(task), hooks_(window_hooks)
    {
    }

    void started(const ImageLayout& layout) override;
    void step() override;
    void settle(unsigned index, unsigned count, unsigned ms) override;
    void progress_done() override;
    void message(const std::string& text) override;
    void completed() override;
    void finished(const DownloadOutcome& outcome) override;
    void unit_written(const Unit& unit) override;
    void unit_accepted(const Unit& unit) override;
    void reply_read(const std::uint8_t* frame, std::size_t delivered, bool failed) override;

private:
    kit::BackgroundTask& task_;
    DownloadHooks& hooks_;
};

}  // namespace tovan::ui
