// The console's control handler runs on a thread of its own, so it can make
// the stop request itself, and stop the serial lines: a call pending on a
// line is cancelled at once rather than waited for.
#include "cli/stop_signals.h"

#include <stdlib.h>
#include <windows.h>

#include "platform/line_stop.h"

namespace tovan::cli {
namespace {

StopRequest* g_stop = nullptr;
std::atomic<int> g_caught{0};

BOOL WINAPI on_console_event(DWORD event)
{
    ExitCode status = kExitInterrupted;
    if (event == CTRL_BREAK_EVENT)
        status = kExitTerminated;
    else if (event != CTRL_C_EVENT)
        return FALSE;
    if (g_caught.fetch_add(1) > 0)
        ::_exit(status);
    g_stop->request(status);
    stop_serial_lines();
    return TRUE;
}

}  // namespace

struct StopSignals::Impl {};

StopSignals::StopSignals(StopRequest& stop) : impl_(std::make_unique<Impl>())
{
    g_stop = &stop;
    g_caught.store(0);
    resume_serial_lines();
    ::SetConsoleCtrlHandler(on_console_event, TRUE);
}

StopSignals::~StopSignals()
{
    ::SetConsoleCtrlHandler(on_console_event, FALSE);
    g_stop = nullptr;
}

}  // namespace tovan::cli
