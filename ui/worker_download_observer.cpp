/*
 * Lends each event by reference to the window's thread, the worker waiting meanwhile.
 */
#include "ui/worker_download_observer.h"

namespace tovan::ui {

void WorkerDownloadObserver::notify(const DownloadEvent& event)
{
    task_.call_on_window_thread([&] { observer_.notify(event); });
}

}  // namespace tovan::ui
