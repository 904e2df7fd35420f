/*
 * Hands each download event to the observer on the window's thread.
 */
#include "ui/window_thread_hooks.h"

namespace tovan::ui {

void WindowThreadHooks::notify(const DownloadEvent& event)
{
    task_.call_on_window_thread([&] { observer_.notify(event); });
}

}  // namespace tovan::ui
