/*
 * Creates a pseudo-terminal and serves its master while holding a slave descriptor of its own.
 * open() gets the master, the slave, raw mode and the link in that order, and a failure in any of
 * these steps goes through close(), so nothing half-open is left. wait_for_release() gives up the
 * held slave, then watches the master for the hang-up.
 */
#include "sim/pty_device_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace tovan::sim {
namespace {

void close_fd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    // Left at -1, a descriptor is closed just once even when hang_up(), close() and the destructor
    // all run.
    fd = -1;
}

}  // namespace

PtyDeviceLine::~PtyDeviceLine()
{
    close();
}

int PtyDeviceLine::open()
{
    if (master_ >= 0) {
        errno = EBUSY;
        return -1;
    }
    const auto fail = [this] {
        // close() makes system calls that can change errno, so the first failure is kept for the
        // caller.
        const int saved = errno;
        close();
        errno = saved;
        return -1;
    };
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        return fail();
    const char* name = ::ptsname(master_);
    if (!name)
        return fail();
    slave_path_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0)
        return fail();
    // Raw at once, so nothing the device writes is ever echoed back to it.
    termios tio{};
    if (::tcgetattr(slave_, &tio) != 0)
        return fail();
    ::cfmakeraw(&tio);
    if (::tcsetattr(slave_, TCSANOW, &tio) != 0)
        return fail();
    const int fl = fcntl(master_, F_GETFL);
    if (fl < 0 || fcntl(master_, F_SETFL, fl | O_NONBLOCK) < 0 || fcntl(master_, F_SETFD, FD_CLOEXEC) < 0)
        return fail();
    if (!link_path_.empty()) {
        if (make_link() != 0)
            return fail();
        // Set only once the link is made, so close() after an earlier failure leaves link_path_
        // alone.
        linked_ = true;
    }
    return 0;
}

int PtyDeviceLine::make_link()
{
    // lstat() looks at the link itself, so a symlink whose target is gone is found and replaced
    // too.
    struct stat st {};
    if (::lstat(link_path_.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            errno = EEXIST;
            return -1;
        }
        if (::unlink(link_path_.c_str()) != 0)
            return -1;
    }
    return ::symlink(slave_path_.c_str(), link_path_.c_str());
}

void PtyDeviceLine::release_hold()
{
    close_fd(slave_);
}

void PtyDeviceLine::hang_up()
{
    close_fd(master_);
    close_fd(slave_);
}

Step PtyDeviceLine::wait_for_release(int timeout_ms, const StopSource& stop)
{
    if (master_ < 0)
        return Step::Done;
    // The master reports a hang-up once no slave descriptor is open, so ours
    // goes first; replies still queued stay readable for the host meanwhile.
    release_hold();
    for (;;) {
        // No events are asked of the master: poll() reports a hang-up regardless, and bytes from
        // the host do not end the wait.
        pollfd p[2] = {{master_, 0, 0}, {static_cast<int>(stop.wait_handle()), POLLIN, 0}};
        const int r = ::poll(p, 2, timeout_ms);
        if (stop.requested())
            return Step::Stopped;
        if (r == 0)
            return Step::Quiet;
        if (r > 0 && (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)))
            return Step::Done;
        if (r < 0 && errno != EINTR)
            return Step::Closed;
    }
}

void PtyDeviceLine::close()
{
    hang_up();
    if (!linked_)
        return;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(link_path_.c_str(), target, sizeof target - 1);
    // readlink() adds no terminator, so its result gives the length to compare.
    if (n > 0 && slave_path_ == std::string(target, static_cast<std::size_t>(n)))
        ::unlink(link_path_.c_str());
    linked_ = false;
}

}  // namespace tovan::sim
