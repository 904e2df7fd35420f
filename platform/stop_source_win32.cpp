// The console's control handler runs on a thread the system starts for the
// event, so it makes the request and calls the notify itself. Without a
// notify the waitable is a manual-reset event, set by each request and reset
// by take(). The events that end the process when the handler returns
// (close, logoff, shutdown) are held until the program has done its work.
#include "platform/stop_source.h"

#include "platform/console.h"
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

// Without a hold set, the system is not held at all.
struct SystemEnd {
    unsigned limit_ms = 0;
    std::function<void()> cut;
};

// The listening source's hold; read by a handler between enter() and leave().
std::atomic<const SystemEnd*> g_system_end{nullptr};

// Set while the listening source's work is done: it is being destroyed.
HANDLE work_done_event()
{
    // Made once, thread-safely: a console handler's thread may be first.
    static const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return event;
}

// The request is made; the system ends the process as soon as this handler
// returns, so it returns once the work is done, or says what was cut.
void hold_until_work_done()
{
    const SystemEnd* const end = g_system_end.load();
    if (!end || ::WaitForSingleObject(work_done_event(), end->limit_ms) == WAIT_OBJECT_0)
        return;
    if (end->cut)
        end->cut();
}

BOOL WINAPI on_console_event(DWORD event)
{
    int status = 0;
    bool system_ends = false;
    switch (event) {
    case CTRL_C_EVENT: status = kStopInterrupted; break;
    case CTRL_BREAK_EVENT: status = kStopTerminated; break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT: status = kStopHungUp, system_ends = true; break;
    case CTRL_SHUTDOWN_EVENT: status = kStopTerminated, system_ends = true; break;
    default: return FALSE;
    }
    // The source's destructor waits while this thread uses it: the program
    // may end its work, and destroy what the notify reaches, meanwhile.
    StopSource* const source = stop_listener::enter();
    if (source && stop_listener::ends_program()) {
        restore_console();
        ::_exit(status);  // the system closes the lines, as their close would
    }
    if (source) {
        keep_console_thread();
        source->request(status);
        if (system_ends)
            hold_until_work_done();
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
    SystemEnd system_end;
};

StopSource::StopSource() : impl_(std::make_unique<Impl>()) {}

StopSource::~StopSource()
{
    if (impl_->listening) {
        // A held close event lets the system go first: the handler returns
        // while the console's lock is held, which removing it needs.
        ::SetEvent(work_done_event());
        ::SetConsoleCtrlHandler(on_console_event, FALSE);
        stop_listener::release();
        g_system_end = nullptr;
        await_console_thread();
    }
    if (impl_->event)
        ::CloseHandle(impl_->event);
}

void StopSource::hold_system_end(unsigned limit_ms, std::function<void()> cut)
{
    impl_->system_end = {limit_ms, std::move(cut)};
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
    ::ResetEvent(work_done_event());
    g_system_end = &impl_->system_end;
    if (!::SetConsoleCtrlHandler(on_console_event, TRUE)) {
        error_ = static_cast<int>(::GetLastError());
        stop_listener::release();
        g_system_end = nullptr;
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
