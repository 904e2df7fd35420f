#include "ui/kit/background_task.h"

#include <thread>

#include "ui/kit/win32/message_window_win32.h"

namespace tovan::kit {

namespace {
// Sent by the worker: run the call that lparam points to.
constexpr UINT kRunCall = WM_APP + 1;
// Posted by the worker when its work has returned.
constexpr UINT kWorkDone = WM_APP + 2;
}  // namespace

struct BackgroundTask::State {
    std::thread worker;
    std::function<void()> done;
    DWORD window_thread = ::GetCurrentThreadId();
    bool running = false;  // touched on the window's thread only
    MessageWindow window{[this](UINT message, WPARAM, LPARAM lparam) {
        if (message == kRunCall) {
            (*reinterpret_cast<const std::function<void()>*>(lparam))();
        } else if (message == kWorkDone) {
            worker.join();
            running = false;
            // `done` may start new work, which sets a new `done`.
            const std::function<void()> finish = std::move(done);
            if (finish)
                finish();
        }
    }};
};

BackgroundTask::BackgroundTask() : state_(std::make_unique<State>()) {}

BackgroundTask::~BackgroundTask() { wait(); }

bool BackgroundTask::start(std::function<void()> work, std::function<void()> done)
{
    if (state_->running || !state_->window.handle())
        return false;
    state_->running = true;
    state_->done = std::move(done);
    const HWND window = state_->window.handle();
    state_->worker = std::thread([window, work = std::move(work)] {
        work();
        // The end is posted, not waited for: the window's thread joins the
        // worker before `done` runs.
        ::PostMessageW(window, kWorkDone, 0, 0);
    });
    return true;
}

bool BackgroundTask::running() const { return state_->running; }

void BackgroundTask::call_on_window_thread(const std::function<void()>& call)
{
    if (::GetCurrentThreadId() == state_->window_thread) {
        call();
        return;
    }
    // A sent message waits until the window's thread has handled it; that
    // thread handles it in whichever message loop it is in at the time.
    ::SendMessageW(state_->window.handle(), kRunCall, 0, reinterpret_cast<LPARAM>(&call));
}

void BackgroundTask::wait()
{
    // The windows keep answering meanwhile, the dialog keyboard included. A
    // request to quit is kept for the loop outside.
    MSG msg;
    bool quit = false;
    WPARAM quit_code = 0;
    while (state_->running) {
        if (::GetMessageW(&msg, nullptr, 0, 0) == -1)
            continue;
        if (msg.message == WM_QUIT) {
            quit = true;
            quit_code = msg.wParam;
            continue;
        }
        const HWND active = ::GetActiveWindow();
        if (active && ::IsDialogMessageW(active, &msg))
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    if (quit)
        ::PostQuitMessage(static_cast<int>(quit_code));
}

}  // namespace tovan::kit
