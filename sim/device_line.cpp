/*
 * Moves bytes over a descriptor, polling the line together with a stop handle so that a stop
 * request can end a wait. Reading and draining add to one running count, taken_. Waiting and
 * writing report their outcome as a Step.
 */
#include "sim/device_line.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace tovan::sim {

ssize_t DeviceLine::read(std::uint8_t* data, std::size_t size)
{
    const ssize_t n = ::read(fd(), data, size);
    if (n > 0)
        taken_ += static_cast<std::uint64_t>(n);
    return n;
}

Step DeviceLine::wait_readable(int timeout_ms, const StopSource& stop) const
{
    pollfd p[2] = {{fd(), POLLIN, 0}, {static_cast<int>(stop.wait_handle()), POLLIN, 0}};
    const int r = ::poll(p, 2, timeout_ms);
    // Checked first, so a stop wins over a timeout or waiting data.
    if (stop.requested())
        return Step::Stopped;
    if (r == 0)
        return Step::Quiet;
    // An interrupted poll or a hang-up falls through to Done, so Done does not promise data.
    if ((r < 0 && errno != EINTR) || (r > 0 && (p[0].revents & POLLNVAL)))
        return Step::Closed;
    return Step::Done;
}

Step DeviceLine::write(const std::uint8_t* data, std::size_t n, const StopSource& stop)
{
    while (n > 0) {
        const ssize_t w = ::write(fd(), data, n);
        if (w > 0) {
            data += w;
            n -= static_cast<std::size_t>(w);
            continue;
        }
        if (w < 0 && errno != EAGAIN && errno != EINTR)
            return Step::Closed;
        // Waits without a timeout; bytes already written stay sent if a stop ends the loop.
        pollfd p[2] = {{fd(), POLLOUT, 0}, {static_cast<int>(stop.wait_handle()), POLLIN, 0}};
        ::poll(p, 2, -1);
        if (stop.requested())
            return Step::Stopped;
    }
    return Step::Done;
}

void DeviceLine::drain()
{
    std::uint8_t junk[4096];
    for (ssize_t n; (n = ::read(fd(), junk, sizeof junk)) > 0;)
        taken_ += static_cast<std::uint64_t>(n);
}

}  // namespace tovan::sim
