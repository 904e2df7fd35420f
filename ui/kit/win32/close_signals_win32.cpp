#include "ui/kit/close_signals.h"

#include <atomic>

#include "ui/kit/win32/message_window_win32.h"

namespace tovan::kit {

namespace {

constexpr UINT kCloseRequest = WM_APP + 1;
std::atomic<HWND> g_window{nullptr};

// Runs on a thread the system starts for the console event.
BOOL WINAPI on_console_event(DWORD)
{
    const HWND window = g_window.load();
    return window && ::PostMessageW(window, kCloseRequest, 0, 0);
}

}  // namespace

struct CloseSignals::State {
    explicit State(std::function<void()> on_request)
        : window([on_request = std::move(on_request)](UINT message, WPARAM, LPARAM) {
              if (message == kCloseRequest)
                  on_request();
          })
    {
    }
    MessageWindow window;
};

CloseSignals::CloseSignals(std::function<void()> on_request)
    : state_(std::make_unique<State>(std::move(on_request)))
{
    g_window = state_->window.handle();
    ::SetConsoleCtrlHandler(on_console_event, TRUE);
}

CloseSignals::~CloseSignals()
{
    ::SetConsoleCtrlHandler(on_console_event, FALSE);
    g_window = nullptr;
}

}  // namespace tovan::kit
