// The console's control handler runs on a thread the system starts for the
// event, so it makes the request and calls the notify itself. Without a
// notify the waitable is a manual-reset event, set by each request and reset
// by take().
#include "platform/stop_source.h"

#include "platform/stop_listener.h"

#include <atomic>
#include <stdlib.h>
#include <windows.h>

namespace tovan {
namespace {

// The console's thread that last made a request. The destructor waits for
// it to end, so the program never exits while that thread is still on its
// way out of the system's control routine.
std::atomic<HANDLE> g_console_thread{nullptr};

void keep_console_thread()
{
    HANDLE self = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &self, SYNCHRONIZE,
                           FALSE, 0))
        return;
    if (const HANDLE former = g_console_thread.exchange(self))
        ::CloseHandle(former);
}

void await_console_thread()
{
    constexpr DWORD kThreadEndMs = 2000;  // a few instructions' way; a guard only
    if (const HANDLE thread = g_console_thread.exchange(nullptr)) {
        ::WaitForSingleObject(thread, kThreadEndMs);
        ::CloseHandle(thread);
    }
}

BOOL WINAPI on_console_event(DWORD event)
{
    int status = 0;
    switch (event) {
    case CTRL_C_EVENT: status = kStopInterrupted; break;
    case CTRL_BREAK_EVENT: status = kStopTerminated; break;
    case CTRL_CLOSE_EVENT: status = kStopHungUp; break;
    default: return FALSE;
    }
    // The source's destructor waits while this thread uses it: the program
    // may end its work, and destroy what the notify reaches, meanwhile.
    StopSource* const source = stop_listener::enter();
    if (source && stop_listener::ends_program())
        ::_exit(status);  // the system closes the lines, as their close would
    if (source) {
        keep_console_thread();
        source->request(status);
    }
    stop_listener::leave();
    return source ? TRUE : FALSE;
}

}  // namespace

struct StopSource::Impl {
    HANDLE event = nullptr;
    std::atomic<unsigned> waiting{0};
    bool listening = false;
    Notify notify;
};

StopSource::StopSource() : impl_(std::make_unique<Impl>()) {}

StopSource::~StopSource()
{
    if (impl_->listening) {
        ::SetConsoleCtrlHandler(on_console_event, FALSE);
        stop_listener::release();
        await_console_thread();
    }
    if (impl_->event)
        ::CloseHandle(impl_->event);
}

int StopSource::open()
{
    if (impl_->event)
        return 0;
    impl_->event = ::CreateEventW(nullptr, TRUE, requested(), nullptr);
    if (!impl_->event) {
        error_ = static_cast<int>(::GetLastError());
        return -1;
    }
    return 0;
}

int StopSource::listen(SecondStop second, Notify notify)
{
    if (open() != 0)
        return -1;
    if (!stop_listener::claim(this, second)) {
        error_ = ERROR_BUSY;
        return -1;
    }
    impl_->notify = std::move(notify);
    if (!::SetConsoleCtrlHandler(on_console_event, TRUE)) {
        error_ = static_cast<int>(::GetLastError());
        stop_listener::release();
        return -1;
    }
    impl_->listening = true;
    return 0;
}

void StopSource::request(int status)
{
    int none = 0;
    status_.compare_exchange_strong(none, status);
    if (impl_->notify) {
        impl_->notify(status);  // taken at once: nothing waits
        return;
    }
    impl_->waiting.fetch_add(1);
    if (impl_->event)
        ::SetEvent(impl_->event);
}

std::intptr_t StopSource::wait_handle() const
{
    return reinterpret_cast<std::intptr_t>(impl_->event);
}

unsigned StopSource::take()
{
    // Reset first: a request that comes between sets the event again.
    if (impl_->event)
        ::ResetEvent(impl_->event);
    return impl_->waiting.exchange(0);
}

}  // namespace tovan
