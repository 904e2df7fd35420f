/*
 * Turns caught signals into bytes in a non-blocking pipe. The constructor makes the pipe, stores
 * its write end and the exit status function in file-wide variables, and only then installs the
 * handler, which reads them there. The destructor puts the former handling back before it clears
 * those variables and closes the pipe. The variables belong to the whole process, so one object at
 * a time can use them.
 */
#include "platform/signal_pipe.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

#include "platform/open_lines.h"

namespace tovan {

namespace {

static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free counter");

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<int> g_caught{0};
int g_pipe_write = -1;
SignalPipe::ExitStatusFor g_second_ends_with = nullptr;
struct sigaction g_former[std::size(kSignals)] = {};

void on_signal(int signal_number)
{
    // fetch_add gives the count before this signal, over all three kinds: SIGINT gets 0 and is
    // written, a SIGTERM after it gets 1 and ends the program.
    if (g_caught.fetch_add(1) > 0 && g_second_ends_with) {
        put_back_open_lines();
        ::_exit(g_second_ends_with(signal_number));
    }
    // The write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal_number);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe_write, &number, 1);
    errno = saved;
}

}  // namespace

SignalPipe::SignalPipe(ExitStatusFor second_ends_with)
{
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipe_[0] = pipe_[1] = -1;
        return;
    }
    g_caught.store(0);
    g_pipe_write = pipe_[1];
    g_second_ends_with = second_ends_with;
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        ::sigaction(kSignals[i], nullptr, &g_former[i]);
        if (kSignals[i] == SIGHUP && g_former[i].sa_handler == SIG_IGN)
            continue;
        ::sigaction(kSignals[i], &action, nullptr);
    }
}

SignalPipe::~SignalPipe()
{
    if (pipe_[0] < 0)
        return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &g_former[i], nullptr);
    g_pipe_write = -1;
    g_second_ends_with = nullptr;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void SignalPipe::wake() const
{
    const unsigned char none = 0;
    [[maybe_unused]] const ssize_t n = ::write(pipe_[1], &none, 1);
}

}  // namespace tovan
