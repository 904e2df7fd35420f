// Posting with the Win32 backend: a message posted to a message-only window
// of the window's thread; messages to a window destroyed are dropped.
#include "ui/kit/window_post.h"

#include "ui/kit/win32/message_window_win32.h"

namespace tovan::kit {

namespace {
constexpr UINT kRunWaiting = WM_APP + 3;
}  // namespace

struct WindowPost::Native {
    explicit Native(WindowPost& post)
        : window([&post](UINT message, WPARAM, LPARAM) {
              if (message == kRunWaiting)
                  post.run_waiting();
          })
    {
    }
    MessageWindow window;
};

WindowPost::WindowPost() : native_(std::make_unique<Native>(*this)) {}

WindowPost::~WindowPost() = default;

void WindowPost::wake() { ::PostMessageW(native_->window.handle(), kRunWaiting, 0, 0); }

}  // namespace tovan::kit
