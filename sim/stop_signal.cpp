/*
 * Carries a stop request to waiting threads through an atomic flag and a pipe. raise() sets the
 * flag before it writes its byte, so a wait woken by the pipe finds the flag set. The byte is not
 * read back here, so later polls of the read end return at once too.
 */
#include "sim/stop_signal.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

namespace tovan::sim {
namespace {

int make_nonblocking(int fd)
{
    const int fl = fcntl(fd, F_GETFL);
    if (fl < 0 || fcntl(fd, F_SETFL, fl | O_NONBLOCK) < 0)
        return -1;
    return fcntl(fd, F_SETFD, FD_CLOEXEC);
}

}  // namespace

StopSignal::~StopSignal()
{
    close();
}

int StopSignal::open()
{
    close();
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    read_ = fds[0];
    write_ = fds[1];
    // A non-blocking write end keeps raise() from stalling on a full pipe. After a failure here
    // both descriptors stay in their members for close() to release.
    if (make_nonblocking(read_) != 0 || make_nonblocking(write_) != 0)
        return -1;
    return 0;
}

void StopSignal::close()
{
    for (int* fd : {&read_, &write_}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void StopSignal::raise()
{
    raised_.store(true);
    if (write_ >= 0) {
        const char c = 1;
        const ssize_t w = ::write(write_, &c, 1);
        (void)w;
    }
}

// Long waits poll the wake pipe; the last stretch is an absolute sleep so
// pacing does not drift by a scheduler tick per unit.
bool StopSignal::sleep_until(Nanos deadline) const
{
    for (;;) {
        if (raised())
            return false;
        const Nanos left = deadline - now_ns();
        if (left <= 0)
            return true;
        if (left > 2 * kNanosPerMs) {
            pollfd p{read_, POLLIN, 0};
            // With 10 ms left this polls for 9 and leaves about 1 ms to the precise sleep; a wait
            // beyond INT_MAX ms is split over several passes.
            const Nanos ms = std::min<Nanos>((left - kNanosPerMs) / kNanosPerMs, INT_MAX);
            ::poll(&p, 1, static_cast<int>(ms));
            continue;
        }
#if defined(TIMER_ABSTIME)
        const timespec ts{static_cast<time_t>(deadline / kNanosPerSecond),
                          static_cast<long>(deadline % kNanosPerSecond)};
        // A signal can end this sleep early; the loop then checks the flag and the time again.
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
#else
        const timespec ts{0, static_cast<long>(left)};
        nanosleep(&ts, nullptr);
#endif
    }
}

}  // namespace tovan::sim
