/*
 * Carries a signal from its handler to the window's thread through a pipe, whose read end a Qt
 * notifier watches. The constructor sets up pipe and notifier before it installs the handlers, and
 * the destructor undoes this in reverse.
 */
#include "ui/kit/close_signals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tovan::kit {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};

// The handler only writes a byte into a pipe: the window's thread reads it.
int g_pipe_write = -1;

void on_signal(int)
{
    // The write may change errno, which the interrupted code may be about to test.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe_write, &byte, 1);
    errno = saved;
}

}  // namespace

struct CloseSignals::State {
    int pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier;
    struct sigaction former[std::size(kSignals)] = {};
};

CloseSignals::CloseSignals(std::function<void()> on_request) : state_(std::make_unique<State>())
{
    // Non-blocking, so a full pipe cannot stall the handler and the draining loop ends once the
    // pipe is empty. On failure no handler is installed.
    if (::pipe2(state_->pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    g_pipe_write = state_->pipe[1];
    const int read_end = state_->pipe[0];
    state_->notifier = std::make_unique<QSocketNotifier>(read_end, QSocketNotifier::Read);
    QObject::connect(state_->notifier.get(), &QSocketNotifier::activated, [read_end, on_request] {
        char bytes[16];
        // Empties the pipe first, so several waiting signals become one request.
        while (::read(read_end, bytes, sizeof bytes) > 0) {
        }
        on_request();
    });
    struct sigaction action = {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, &state_->former[i]);
}

CloseSignals::~CloseSignals()
{
    if (state_->pipe[0] < 0)
        return;
    // Handlers go back before the pipe closes, or a late signal would write to a closed
    // descriptor.
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &state_->former[i], nullptr);
    g_pipe_write = -1;
    state_->notifier.reset();
    ::close(state_->pipe[0]);
    ::close(state_->pipe[1]);
}

}  // namespace tovan::kit
