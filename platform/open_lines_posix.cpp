// A fixed table of slots, each taken and given up with one atomic state, so
// that a signal handler can read it on any thread without a lock.
#include "platform/open_lines.h"

#include <atomic>
#include <sys/ioctl.h>

namespace tovan {
namespace {

static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the slots");

enum SlotState : int { kFree, kFilling, kHeld, kPuttingBack };

struct Slot {
    std::atomic<int> state{kFree};
    int fd = -1;
    termios found{};
};

Slot g_slots[kMaxOpenLines];

}  // namespace

void put_back_line(int fd, const termios& found)
{
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIC, &lines);
    ::tcsetattr(fd, TCSANOW, &found);
    ::ioctl(fd, TIOCNXCL);
}

int remember_open_line(int fd, const termios& found)
{
    for (std::size_t i = 0; i < kMaxOpenLines; ++i) {
        Slot& slot = g_slots[i];
        int expected = kFree;
        if (!slot.state.compare_exchange_strong(expected, kFilling))
            continue;
        slot.fd = fd;
        slot.found = found;
        slot.state.store(kHeld);
        return static_cast<int>(i);
    }
    return -1;
}

void forget_open_line(int ticket)
{
    if (ticket < 0)
        return;
    // A slot a handler is putting back stays taken: the program is ending.
    int expected = kHeld;
    g_slots[ticket].state.compare_exchange_strong(expected, kFree);
}

void put_back_open_lines()
{
    for (Slot& slot : g_slots) {
        int expected = kHeld;
        if (slot.state.compare_exchange_strong(expected, kPuttingBack))
            put_back_line(slot.fd, slot.found);
    }
}

}  // namespace tovan
