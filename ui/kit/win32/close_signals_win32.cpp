// Each console event, on the thread the system starts for it, posts the
// request to a message window of the window's thread.
#include "ui/kit/close_signals.h"

#include "platform/stop_source.h"
#include "ui/kit/win32/message_window_win32.h"

namespace tovan::kit {

namespace {

constexpr UINT kCloseRequest = WM_APP + 1;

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
    StopSource source;  // goes first: no event posts to a window gone
};

CloseSignals::CloseSignals(std::function<void()> on_request)
    : state_(std::make_unique<State>(std::move(on_request)))
{
    const HWND window = state_->window.handle();
    (void)state_->source.listen(SecondStop::Repeats,
                                [window](int) { ::PostMessageW(window, kCloseRequest, 0, 0); });
}

CloseSignals::~CloseSignals() = default;

}  // namespace tovan::kit
