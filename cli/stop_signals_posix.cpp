// The handler only counts the signal and writes its number into a pipe; a
// watcher thread turns the first into the stop request, where taking a lock
// and waking the waiting threads is safe.
#include "cli/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace tovan::cli {
namespace {

static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free counter");

std::atomic<int> g_caught{0};
int g_pipe_write = -1;

ExitCode status_for(int signal_number)
{
    return signal_number == SIGINT ? kExitInterrupted : kExitTerminated;
}

void on_signal(int signal_number)
{
    if (g_caught.fetch_add(1) > 0)
        ::_exit(status_for(signal_number));
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal_number);
    const ssize_t written = ::write(g_pipe_write, &number, 1);
    (void)written;
    errno = saved;
}

}  // namespace

struct StopSignals::Impl {
    int pipe[2] = {-1, -1};
    std::thread watcher;
    struct sigaction old_int {};
    struct sigaction old_term {};
};

StopSignals::StopSignals(StopRequest& stop) : impl_(std::make_unique<Impl>())
{
    if (::pipe2(impl_->pipe, O_CLOEXEC) != 0)
        return;  // without the pipe the signals keep their default action
    g_caught.store(0);
    g_pipe_write = impl_->pipe[1];
    impl_->watcher = std::thread([&stop, fd = impl_->pipe[0]] {
        unsigned char number = 0;
        ssize_t n = 0;
        while ((n = ::read(fd, &number, 1)) < 0 && errno == EINTR) {
        }
        // A zero byte comes from the destructor: no signal came.
        if (n == 1 && number != 0)
            stop.request(status_for(number));
    });
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &impl_->old_int);
    sigaction(SIGTERM, &action, &impl_->old_term);
}

StopSignals::~StopSignals()
{
    if (impl_->pipe[1] < 0)
        return;
    sigaction(SIGINT, &impl_->old_int, nullptr);
    sigaction(SIGTERM, &impl_->old_term, nullptr);
    const unsigned char none = 0;
    const ssize_t written = ::write(impl_->pipe[1], &none, 1);
    (void)written;
    impl_->watcher.join();
    g_pipe_write = -1;
    ::close(impl_->pipe[0]);
    ::close(impl_->pipe[1]);
}

}  // namespace tovan::cli
