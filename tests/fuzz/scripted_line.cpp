/*
 * Plays the device through the master end of a pseudo-terminal whose port end is open twice: the
 * caller's line reads from it, while a probe descriptor only counts what is unread. Setup sets ok_
 * as its last step, so an early return leaves it false and the destructor closes whatever was
 * opened.
 */
#include "scripted_line.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

#include "transfer/port_setup.h"

namespace tovan::fuzz {

ScriptedLine::ScriptedLine(SerialLine& line, std::uint32_t read_wait_ms)
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        return;
    const std::string port = ::ptsname(master_);
    probe_ = ::open(port.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    Failure failure;
    if (probe_ < 0 || open_port(line, port, failure) != 0 || configure_port(line, failure) != 0)
        return;
    Timeouts quick;
    quick.read_total_constant = read_wait_ms;
    ok_ = line.set_timeouts(quick) == 0;
}

ScriptedLine::~ScriptedLine()
{
    hang_up();
    if (probe_ >= 0)
        ::close(probe_);
}

bool ScriptedLine::send(const std::uint8_t* data, std::size_t size, std::size_t expected_unread)
{
    if (size > 0 && ::write(master_, data, size) != static_cast<ssize_t>(size))
        return false;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        int unread = 0;
        if (::ioctl(probe_, FIONREAD, &unread) != 0)
            return false;
        // The count covers bytes left over from earlier sends too: with 5 still unread and 3
        // written now, the caller must pass 8.
        if (static_cast<std::size_t>(unread) == expected_unread)
            return true;
        if (std::chrono::steady_clock::now() > give_up)
            return false;
        std::this_thread::yield();
    }
}

void ScriptedLine::hang_up()
{
    if (master_ >= 0)
        ::close(master_);
    // Lets the destructor call this again after a scripted hang-up without closing the descriptor
    // twice.
    master_ = -1;
}

}  // namespace tovan::fuzz
