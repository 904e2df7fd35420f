// The serial line on POSIX: termios in raw mode, exclusive use, the time-outs
// record's semantics built from poll() on the monotonic clock, and the line
// put back as it was found at close.
#include "platform/serial_line.h"

#include "platform/deadline.h"
#include "platform/open_lines.h"
#include "platform/output_drain.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace tovan {
namespace {

using std::chrono::milliseconds;

speed_t speed_for(std::uint32_t baud)
{
    switch (baud) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return B0;
    }
}

std::uint32_t baud_for(speed_t speed)
{
    for (std::uint32_t baud : {9600U, 19200U, 38400U, 57600U, 115200U, 230400U})
        if (speed_for(baud) == speed)
            return baud;
    return 0;
}

// The open refuses the program's own controlling terminal with this code: the
// program would be talking to itself.
constexpr int kOwnTerminal = EDEADLK;

// The handle is the calling process's controlling terminal: only then does
// the session query answer for a terminal that is not a pseudo-terminal master.
bool is_controlling_terminal(int fd)
{
    return ::tcgetsid(fd) != -1;
}

// The handle is a pseudo-terminal's master (/dev/ptmx opens a new one): a
// terminal, but one that no device is on.
bool is_pty_master(int fd)
{
    char name[64];
    return ::ptsname_r(fd, name, sizeof name) == 0;
}

}  // namespace

struct SerialLine::Impl {
    int fd = -1;
    // The handle is a terminal, held for exclusive use: close puts it back.
    bool terminal = false;
    int ticket = -1;  // its place among the open lines a signal handler puts back
    int error = 0;
    Timeouts timeouts;
    termios opened_settings{};  // the line's settings as the open found them
    termios driver_settings{};  // as last read from the driver by get_settings

    int fail(int code)
    {
        error = code;
        return -1;
    }
    int fail_errno() { return fail(errno); }
};

SerialLine::SerialLine() : impl_(std::make_unique<Impl>()) {}

SerialLine::~SerialLine()
{
    close();
}

int SerialLine::open(const std::string& device_path)
{
    if (impl_->fd >= 0)
        return impl_->fail(EBUSY);
    // Non-blocking, so that a line without carrier cannot hold up the open.
    const int fd = ::open(device_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return impl_->fail_errno();
    impl_->fd = fd;
    const auto abandon = [this](int code) {
        close();
        return impl_->fail(code);
    };
    // Not being a terminal is found by the configuration steps, as on every
    // other platform.
    const bool terminal = ::isatty(fd) != 0;
    if (terminal && is_controlling_terminal(fd))
        return abandon(kOwnTerminal);
    if (terminal && is_pty_master(fd))
        return abandon(ENOTTY);
    // Exclusive use: flock keeps out other programs that lock the port, and
    // TIOCEXCL keeps out any further open while this one lasts. The line is
    // touched only once the lock is held, and TIOCEXCL comes last, so a
    // failed open leaves nothing to undo.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return abandon(errno);
    if (terminal) {
        if (::tcgetattr(fd, &impl_->opened_settings) != 0 || ::ioctl(fd, TIOCEXCL) != 0)
            return abandon(errno);
        impl_->terminal = true;
        impl_->ticket = remember_open_line(fd, impl_->opened_settings);
    }
    return 0;
}

void SerialLine::purge()
{
    if (impl_->fd >= 0)
        ::tcflush(impl_->fd, TCIOFLUSH);
}

int SerialLine::set_timeouts(const Timeouts& timeouts)
{
    termios probe{};
    if (::tcgetattr(impl_->fd, &probe) != 0)
        return impl_->fail_errno();
    impl_->timeouts = timeouts;
    return 0;
}

int SerialLine::get_settings(LineSettings& settings)
{
    termios tio{};
    if (::tcgetattr(impl_->fd, &tio) != 0)
        return impl_->fail_errno();
    impl_->driver_settings = tio;
    settings.baud_rate = baud_for(::cfgetospeed(&tio));
    switch (tio.c_cflag & CSIZE) {
    case CS5: settings.byte_size = 5; break;
    case CS6: settings.byte_size = 6; break;
    case CS7: settings.byte_size = 7; break;
    default: settings.byte_size = 8; break;
    }
    settings.parity = (tio.c_cflag & PARENB) ? ((tio.c_cflag & PARODD) ? 1 : 2) : 0;
    settings.stop_bits = (tio.c_cflag & CSTOPB) ? 2 : 0;
    settings.binary = true;
    settings.parity_check = (tio.c_iflag & INPCK) != 0;
    settings.out_cts_flow = (tio.c_cflag & CRTSCTS) != 0;
    settings.out_dsr_flow = false;
    int lines = 0;
    if (::ioctl(impl_->fd, TIOCMGET, &lines) == 0) {
        settings.dtr_control = (lines & TIOCM_DTR) ? 1 : 0;
        settings.rts_control = (lines & TIOCM_RTS) ? 1 : 0;
    }
    return 0;
}

int SerialLine::set_settings(const LineSettings& settings)
{
    // Everything not set below stays as the driver reported it.
    termios tio = impl_->driver_settings;
    const speed_t speed = speed_for(settings.baud_rate);
    if (speed == B0)
        return impl_->fail(EINVAL);
    // Raw bytes both ways: no echo, no canonical mode, no CR/LF translation,
    // no XON/XOFF, no signals. Reads never block: the time-outs do the waiting.
    ::cfmakeraw(&tio);
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    // HUPCL: DTR and RTS drop when the line is last closed, even by a program
    // that was killed before its own close could drop them.
    tio.c_cflag |= CLOCAL | CREAD | HUPCL;
    tio.c_cflag |= settings.byte_size == 7 ? CS7 : CS8;
    if (settings.parity != 0)
        tio.c_cflag |= PARENB | (settings.parity == 1 ? PARODD : 0);
    if (settings.stop_bits == 2)
        tio.c_cflag |= CSTOPB;
    if (settings.out_cts_flow)
        tio.c_cflag |= CRTSCTS;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0)
        return impl_->fail_errno();
    if (::tcsetattr(impl_->fd, TCSANOW, &tio) != 0)
        return impl_->fail_errno();
    // tcsetattr succeeds when any part applied: check the speed took.
    termios applied{};
    if (::tcgetattr(impl_->fd, &applied) != 0)
        return impl_->fail_errno();
    if (::cfgetospeed(&applied) != speed)
        return impl_->fail(EINVAL);
    int raise = 0;
    if (settings.dtr_control == 1)
        raise |= TIOCM_DTR;
    if (settings.rts_control == 1)
        raise |= TIOCM_RTS;
    // A terminal without modem lines (a pseudo-terminal) has none to raise.
    if (raise != 0 && ::ioctl(impl_->fd, TIOCMBIS, &raise) != 0 && errno != ENOTTY &&
        errno != EINVAL)
        return impl_->fail_errno();
    return 0;
}

int SerialLine::read(std::uint8_t* buffer, std::size_t count, std::size_t& got)
{
    got = 0;
    if (impl_->fd < 0)
        return impl_->fail(EBADF);
    const Timeouts& t = impl_->timeouts;
    const Deadline total = Deadline::for_total(t.read_total_multiplier, count, t.read_total_constant);
    Deadline gap;  // set from the first byte on
    while (got < count) {
        const Deadline deadline = total.sooner(gap);
        pollfd pfd{impl_->fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, deadline.poll_timeout());
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return impl_->fail_errno();
        }
        if (ready == 0) {
            if (deadline.passed())
                return 0;  // a time-out is no failure
            continue;
        }
        const ssize_t n = ::read(impl_->fd, buffer + got, count - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            if (t.read_interval != 0)
                gap = Deadline::after(milliseconds(t.read_interval));
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // End of file or an error: the line was hung up or failed.
        return impl_->fail(n == 0 ? EIO : errno);
    }
    return 0;
}

int SerialLine::waiting(std::size_t& count)
{
    count = 0;
    if (impl_->fd < 0)
        return impl_->fail(EBADF);
    int n = 0;
    if (::ioctl(impl_->fd, FIONREAD, &n) != 0)
        return impl_->fail_errno();
    count = n > 0 ? static_cast<std::size_t>(n) : 0;
    return 0;
}

int SerialLine::write(const std::uint8_t* buffer, std::size_t count)
{
    if (impl_->fd < 0)
        return impl_->fail(EBADF);
    // A handle that is not a terminal never carries a transfer.
    if (!impl_->terminal)
        return impl_->fail(ENOTTY);
    const Timeouts& t = impl_->timeouts;
    const Deadline total = Deadline::for_total(t.write_total_multiplier, count, t.write_total_constant);
    Deadline stalled = Deadline::after(write_stall_limit_);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(impl_->fd, buffer + done, count - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            stalled = Deadline::after(write_stall_limit_);
            continue;
        }
        if (n < 0 && errno != EINTR && errno != EAGAIN)
            return impl_->fail_errno();
        // Not every byte went out in time, or none has moved for too long: a
        // failure.
        const Deadline deadline = total.sooner(stalled);
        if (deadline.passed())
            return impl_->fail(ETIMEDOUT);
        pollfd pfd{impl_->fd, POLLOUT, 0};
        const int ready = ::poll(&pfd, 1, deadline.poll_timeout());
        if (ready < 0 && errno != EINTR)
            return impl_->fail_errno();
        if (ready > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) &&
            !(pfd.revents & POLLOUT))
            return impl_->fail(EIO);
    }
    return 0;
}

int SerialLine::drain()
{
    if (impl_->fd < 0)
        return impl_->fail(EBADF);
    if (!impl_->terminal)
        return 0;
    // TIOCOUTQ: the bytes the driver still holds (a USB adapter's in its
    // write requests, a UART's in its transmit buffer).
    const int fd = impl_->fd;
    const QueuedOutput queued = [fd](std::size_t& bytes, int& error) {
        int n = 0;
        if (::ioctl(fd, TIOCOUTQ, &n) != 0) {
            error = errno;
            return -1;
        }
        bytes = n > 0 ? static_cast<std::size_t>(n) : 0;
        return 0;
    };
    int error = 0;
    if (wait_for_empty_output(queued, write_stall_limit_, ETIMEDOUT, error) != 0)
        return impl_->fail(error);
    // The driver's queue is empty; a UART may still hold a FIFO's worth in
    // hardware. tcdrain waits for that now, and the driver bounds its wait to
    // a few character times.
    while (::tcdrain(fd) != 0)
        if (errno != EINTR)
            return impl_->fail_errno();
    return 0;
}

void SerialLine::close()
{
    if (impl_->fd < 0)
        return;
    if (impl_->terminal) {
        // Put back as the open found it; a line that was hung up takes none
        // of this, and is closed all the same.
        put_back_line(impl_->fd, impl_->opened_settings);
        forget_open_line(impl_->ticket);
        impl_->ticket = -1;
    }
    ::close(impl_->fd);
    impl_->fd = -1;
    impl_->terminal = false;
}

OpenFailure SerialLine::open_failure() const { return OpenFailure::InvalidHandle; }

bool SerialLine::is_open() const
{
    return impl_->fd >= 0;
}

std::intptr_t SerialLine::native_handle() const
{
    return impl_->fd;
}

int SerialLine::last_error() const
{
    return impl_->error;
}

bool SerialLine::stopped() const
{
    return false;
}

}  // namespace tovan
