#include "ui/kit/close_signals.h"

#include <QCoreApplication>
#include <windows.h>

namespace tovan::kit {

namespace {

std::function<void()>* g_on_request = nullptr;

// Runs on a thread the system starts for the console event.
BOOL WINAPI on_console_event(DWORD)
{
    if (!g_on_request)
        return FALSE;
    QMetaObject::invokeMethod(QCoreApplication::instance(), *g_on_request, Qt::QueuedConnection);
    return TRUE;
}

}  // namespace

struct CloseSignals::State {
    std::function<void()> on_request;
};

CloseSignals::CloseSignals(std::function<void()> on_request) : state_(std::make_unique<State>())
{
    state_->on_request = std::move(on_request);
    g_on_request = &state_->on_request;
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

CloseSignals::~CloseSignals()
{
    SetConsoleCtrlHandler(on_console_event, FALSE);
    g_on_request = nullptr;
}

}  // namespace tovan::kit
