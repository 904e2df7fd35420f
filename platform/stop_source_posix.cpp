// The handler makes the request itself, which is only an atomic exchange and
// a write() into the source's pipe: the pipe is the waitable descriptor, one
// byte (the status) for each request. With a notify, a thread of the source's
// own reads the pipe and calls it, where taking a lock is safe. A second
// signal that ends the program does so from the handler.
#include "platform/stop_source.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <poll.h>
#include <thread>
#include <unistd.h>

#include "platform/open_lines.h"
#include "platform/stop_listener.h"

namespace tovan {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

int status_for(int signal_number)
{
    switch (signal_number) {
    case SIGINT: return kStopInterrupted;
    case SIGHUP: return kStopHungUp;
    default: return kStopTerminated;
    }
}

void on_signal(int signal_number)
{
    const int status = status_for(signal_number);
    if (stop_listener::ends_program()) {
        put_back_open_lines();
        ::_exit(status);
    }
    const int saved = errno;
    if (StopSource* source = stop_listener::enter())
        source->request(status);
    stop_listener::leave();
    errno = saved;
}

// A zero byte, which no request writes, ends the source's thread.
void watch(int fd, const StopSource::Notify& notify)
{
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, -1) < 0 && errno != EINTR)
            return;
        unsigned char status = 0;
        while (::read(fd, &status, 1) == 1) {
            if (status == 0)
                return;
            notify(status);
        }
    }
}

}  // namespace

struct StopSource::Impl {
    int pipe[2] = {-1, -1};
    bool listening = false;
    struct sigaction former[std::size(kSignals)] = {};
    std::thread watcher;
};

StopSource::StopSource() : impl_(std::make_unique<Impl>()) {}

StopSource::~StopSource()
{
    if (impl_->listening) {
        for (std::size_t i = 0; i < std::size(kSignals); ++i)
            ::sigaction(kSignals[i], &impl_->former[i], nullptr);
        stop_listener::release();
    }
    if (impl_->watcher.joinable()) {
        const unsigned char end = 0;
        [[maybe_unused]] const ssize_t n = ::write(impl_->pipe[1], &end, 1);
        impl_->watcher.join();
    }
    for (int fd : impl_->pipe)
        if (fd >= 0)
            ::close(fd);
}

void StopSource::hold_system_end(unsigned, std::function<void()>) {}

int StopSource::open()
{
    if (impl_->pipe[0] >= 0)
        return 0;
    if (::pipe2(impl_->pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        error_ = errno;
        impl_->pipe[0] = impl_->pipe[1] = -1;
        return -1;
    }
    if (requested())
        request(status());
    return 0;
}

int StopSource::listen(SecondStop second, Notify notify)
{
    if (open() != 0)
        return -1;
    if (!stop_listener::claim(this, second)) {
        error_ = EBUSY;
        return -1;
    }
    impl_->listening = true;
    if (notify)
        impl_->watcher = std::thread(watch, impl_->pipe[0], std::move(notify));
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        ::sigaction(kSignals[i], nullptr, &impl_->former[i]);
        if (kSignals[i] == SIGHUP && impl_->former[i].sa_handler == SIG_IGN)
            continue;
        ::sigaction(kSignals[i], &action, nullptr);
    }
    return 0;
}

void StopSource::request(int status)
{
    int none = 0;
    status_.compare_exchange_strong(none, status);
    const unsigned char byte = static_cast<unsigned char>(status);
    if (impl_->pipe[1] >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(impl_->pipe[1], &byte, 1);
    }
}

std::intptr_t StopSource::wait_handle() const
{
    return impl_->pipe[0];
}

unsigned StopSource::take()
{
    unsigned taken = 0;
    unsigned char status = 0;
    while (impl_->pipe[0] >= 0 && ::read(impl_->pipe[0], &status, 1) == 1)
        ++taken;
    return taken;
}

}  // namespace tovan
