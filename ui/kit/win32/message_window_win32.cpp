/*
 * Turns messages sent or posted to a hidden window into calls of a stored function, on the thread
 * that made the window. The constructor leaves a pointer to that function in the window's user
 * data, where the window procedure finds it.
 */
#include "ui/kit/win32/message_window_win32.h"

namespace tovan::kit {

namespace {

constexpr wchar_t kClassName[] = L"TovanKitMessageWindow";

LRESULT CALLBACK message_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Messages that arrive during creation, before the pointer is stored, fall through to the
    // default handling.
    if (message >= WM_APP && message <= 0xBFFF) {
        if (auto* target = reinterpret_cast<std::function<void(UINT, WPARAM, LPARAM)>*>(
                ::GetWindowLongPtrW(window, GWLP_USERDATA))) {
            (*target)(message, wparam, lparam);
            return 0;
        }
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

void register_class()
{
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = message_window_procedure;
    window_class.hInstance = ::GetModuleHandleW(nullptr);
    window_class.lpszClassName = kClassName;
    ::RegisterClassExW(&window_class);  // fails harmlessly when registered already
}

}  // namespace

MessageWindow::MessageWindow(std::function<void(UINT, WPARAM, LPARAM)> on_message)
    : on_message_(std::move(on_message))
{
    register_class();
    window_ = ::CreateWindowExW(0, kClassName, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
    // The window holds the member's address, not a copy, so the object must stay where it was
    // built.
    if (window_)
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&on_message_));
}

MessageWindow::~MessageWindow()
{
    // Windows lets only the creating thread destroy a window, so the object must end on that
    // thread.
    if (window_)
        ::DestroyWindow(window_);
}

}  // namespace tovan::kit
