// A hidden message-only window on the thread that makes it: other threads
// reach that thread through its messages, and every message loop of the
// thread (the kit's, the system's modal boxes) hands them on.
#pragma once
#include <functional>

#include <windows.h>

namespace tovan::kit {

class MessageWindow {
public:
    // `on_message` gets each message sent or posted to the window.
    explicit MessageWindow(std::function<void(UINT, WPARAM, LPARAM)> on_message);
    ~MessageWindow();
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    HWND handle() const { return window_; }

private:
    std::function<void(UINT, WPARAM, LPARAM)> on_message_;
    HWND window_ = nullptr;
};

}  // namespace tovan::kit
