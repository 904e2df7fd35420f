// The observer of a download that runs on a worker: every event is carried to
// the window's observer on the window's thread and handled there before the
// download goes on. The settling waits are no event's work, so they stay on
// the worker and the windows answer through them.
#pragma once
#include "transfer/download_event.h"
#include "ui/kit/background_task.h"

namespace tovan::ui {

class WorkerDownloadObserver : public DownloadObserver {
public:
    WorkerDownloadObserver(kit::BackgroundTask& task, DownloadObserver& window_observer)
        : task_(task), observer_(window_observer)
    {
    }

    void notify(const DownloadEvent& event) override;

private:
    kit::BackgroundTask& task_;
    DownloadObserver& observer_;
};

}  // namespace tovan::ui
