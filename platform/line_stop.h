// The stop of every serial line of the process, raised once a stop request
// is taken (Ctrl-C, Ctrl-Break, a station's stop). The stop is taken between
// units on every platform: the unit on the wire reaches the device whole and
// its reply is read. On Windows a read, write or drain may otherwise block
// for as long as its driver holds it, so each waits on this stop together
// with its I/O: once the stop is raised, a call goes on while its bytes move,
// and one whose bytes do not move for kStopGrace (a device that stopped
// reading, a reply that does not come, a driver holding the call) is cut
// short, until the stop is lowered; such a failure is told by
// SerialLine::stopped(). A POSIX line needs none of it: its calls poll with
// limits of their own.
#pragma once
#include <chrono>

namespace tovan {

// Long beside a 1 KiB piece of a write at the line's speed (89 ms at
// 115,200 baud) and beside a reply's wait, short beside the 4.5 s that
// Windows gives a program to end after a console's close.
inline constexpr std::chrono::milliseconds kStopGrace{2000};

void stop_serial_lines();
// Lowers the stop, for a later run in the same process.
void resume_serial_lines();

}  // namespace tovan
