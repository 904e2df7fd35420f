#include "sim/tty_device_line.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <algorithm>
#include <cerrno>

#include "sim/monotonic_clock.h"

namespace tovan::sim {
namespace {

// How often the output queue is looked at while replies leave the line.
constexpr int kOutputCheckMs = 10;

}  // namespace

int TtyDeviceLine::read_waits_for_a_byte()
{
    // The serial line reads with VMIN 0, where an empty line reads as end of
    // file; with VMIN 1 it reads as EAGAIN, and end of file is a hang-up.
    termios tio{};
    if (::tcgetattr(fd(), &tio) != 0)
        return -1;
    tio.c_cc[VMIN] = 1;
    return ::tcsetattr(fd(), TCSANOW, &tio);
}

bool TtyDeviceLine::keeps_its_own_speed(const LineSettings& asked)
{
    // A USB gadget's port has no line of its own: its driver keeps the speed
    // it was made with whatever is asked, and takes the raw mode all the same.
    LineSettings now;
    return serial_.last_error() == EINVAL && serial_.get_settings(now) == 0 &&
           now.baud_rate == found_speed_ && asked.baud_rate != found_speed_;
}

int TtyDeviceLine::open()
{
    LineSettings settings;
    if (serial_.open(path_) != 0 || serial_.get_settings(settings) != 0)
        return fail(serial_.last_error());
    found_speed_ = settings.baud_rate;
    settings.baud_rate = 115200;
    settings.byte_size = 8;
    settings.parity = 0;
    settings.stop_bits = 0;
    settings.out_cts_flow = false;
    settings.out_dsr_flow = false;
    settings.dtr_control = 1;
    settings.rts_control = 1;
    if (serial_.set_settings(settings) != 0 && !keeps_its_own_speed(settings))
        return fail(serial_.last_error());
    if (read_waits_for_a_byte() != 0)
        return fail(errno);
    return 0;
}

int TtyDeviceLine::fail(int code)
{
    serial_.close();
    errno = code;
    return -1;
}

void TtyDeviceLine::hang_up()
{
    serial_.close();
}

Step TtyDeviceLine::wait_for_release(int timeout_ms, const StopSource& stop)
{
    const Nanos until = now_ns() + Nanos{timeout_ms} * kNanosPerMs;
    for (;;) {
        int queued = 0;
        if (fd() < 0 || ::ioctl(fd(), TIOCOUTQ, &queued) != 0)
            return Step::Done;
        if (queued == 0) {
            // The last bytes may still be in the UART's own buffer.
            ::tcdrain(fd());
            return Step::Done;
        }
        int wait_ms = kOutputCheckMs;
        if (timeout_ms >= 0) {
            const Nanos left = until - now_ns();
            if (left <= 0)
                return Step::Quiet;
            wait_ms = static_cast<int>(std::min<Nanos>(wait_ms, left / kNanosPerMs + 1));
        }
        pollfd p[2] = {{fd(), 0, 0}, {static_cast<int>(stop.wait_handle()), POLLIN, 0}};
        const int r = ::poll(p, 2, wait_ms);
        if (stop.requested())
            return Step::Stopped;
        if (r > 0 && (p[0].revents & (POLLHUP | POLLERR)))
            return Step::Done;
    }
}

}  // namespace tovan::sim
