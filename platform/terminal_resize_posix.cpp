// SIGWINCH through a pipe: the handler does only lock-free atomics and a
// write(), both safe in a signal handler.
#include "platform/terminal_resize.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace tovan {
namespace {

// The listening watch's pipe, and how many handlers are using it.
std::atomic<int> g_write_end{-1};
std::atomic<int> g_inside{0};
static_assert(std::atomic<int>::is_always_lock_free);

constexpr unsigned char kResized = 1;
constexpr unsigned char kEnd = 0;  // from the watch's destructor: the thread returns

void on_resize(int)
{
    const int saved = errno;
    ++g_inside;
    // Loaded after the count went up: the destructor either sees the count
    // or has taken the pipe away first (both sequentially consistent).
    if (const int fd = g_write_end.load(); fd >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(fd, &kResized, 1);
    }
    --g_inside;
    errno = saved;
}

// Calls `resized` once for the resizes that came together, until kEnd.
void watch(int fd, const std::function<void()>& resized)
{
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, -1) < 0 && errno != EINTR)
            return;
        bool changed = false;
        unsigned char byte = 0;
        while (::read(fd, &byte, 1) == 1) {
            if (byte == kEnd)
                return;
            changed = true;
        }
        if (changed)
            resized();
    }
}

}  // namespace

struct ResizeWatch::Impl {
    int pipe[2] = {-1, -1};
    bool listening = false;
    struct sigaction former {};
    std::thread watcher;
};

ResizeWatch::ResizeWatch(std::function<void()> resized) : impl_(std::make_unique<Impl>())
{
    if (::pipe2(impl_->pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        impl_->pipe[0] = impl_->pipe[1] = -1;
        return;
    }
    int none = -1;
    if (!g_write_end.compare_exchange_strong(none, impl_->pipe[1]))
        return;
    impl_->listening = true;
    impl_->watcher = std::thread(watch, impl_->pipe[0], std::move(resized));
    struct sigaction action {};
    action.sa_handler = on_resize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGWINCH, &action, &impl_->former);
}

ResizeWatch::~ResizeWatch()
{
    if (impl_->listening) {
        ::sigaction(SIGWINCH, &impl_->former, nullptr);
        g_write_end = -1;
        while (g_inside.load() != 0)
            std::this_thread::yield();
        [[maybe_unused]] const ssize_t n = ::write(impl_->pipe[1], &kEnd, 1);
        impl_->watcher.join();
    }
    for (const int fd : impl_->pipe)
        if (fd >= 0)
            ::close(fd);
}

}  // namespace tovan
