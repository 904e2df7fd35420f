// A watcher thread turns the first signal from the signal pipe into the stop
// request, where taking a lock and waking the waiting threads is safe; a
// second signal ends the program from the handler, once it has put the open
// ports back.
#include "cli/stop_signals.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <thread>
#include <unistd.h>

#include "platform/signal_pipe.h"

namespace tovan::cli {
namespace {

int status_for(int signal_number)
{
    switch (signal_number) {
    case SIGINT: return kExitInterrupted;
    case SIGHUP: return kExitHungUp;
    default: return kExitTerminated;
    }
}

}  // namespace

struct StopSignals::Impl {
    SignalPipe pipe{status_for};
    std::thread watcher;
};

StopSignals::StopSignals(StopRequest& stop) : impl_(std::make_unique<Impl>())
{
    const int fd = impl_->pipe.read_end();
    if (fd < 0)
        return;  // without the pipe the signals keep their default action
    impl_->watcher = std::thread([&stop, fd] {
        unsigned char number = 0;
        for (;;) {
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, -1) < 0 && errno != EINTR)
                return;
            if (::read(fd, &number, 1) == 1)
                break;
        }
        // A zero byte comes from the destructor: no signal came.
        if (number != 0)
            stop.request(static_cast<ExitCode>(status_for(number)));
    });
}

StopSignals::~StopSignals()
{
    if (!impl_->watcher.joinable())
        return;
    impl_->pipe.wake();
    impl_->watcher.join();
}

}  // namespace tovan::cli
