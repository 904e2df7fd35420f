#include "ui/window_thread_hooks.h"

namespace tovan::ui {

void WindowThreadHooks::started(const ImageLayout& layout)
{
    task_.call_on_window_thread([&] { hooks_.started(layout); });
}

void WindowThreadHooks::step()
{
    task_.call_on_window_thread([&] { hooks_.step(); });
}

void WindowThreadHooks::settle(unsigned index, unsigned count, unsigned ms)
{
    hooks_.settle(index, count, ms);
}

void WindowThreadHooks::progress_done()
{
    task_.call_on_window_thread([&] { hooks_.progress_done(); });
}

void WindowThreadHooks::message(const std::string& text)
{
    task_.call_on_window_thread([&] { hooks_.message(text); });
}

void WindowThreadHooks::completed()
{
    task_.call_on_window_thread([&] { hooks_.completed(); });
}

void WindowThreadHooks::finished(const DownloadOutcome& outcome)
{
    task_.call_on_window_thread([&] { hooks_.finished(outcome); });
}

void WindowThreadHooks::unit_written(const Unit& unit)
{
    task_.call_on_window_thread([&] { hooks_.unit_written(unit); });
}

void WindowThreadHooks::unit_accepted(const Unit& unit)
{
    task_.call_on_window_thread([&] { hooks_.unit_accepted(unit); });
}

void WindowThreadHooks::reply_read(const std::uint8_t* frame, std::size_t delivered, bool failed)
{
    task_.call_on_window_thread([&] { hooks_.reply_read(frame, delivered, failed); });
}

}  // namespace tovan::ui
