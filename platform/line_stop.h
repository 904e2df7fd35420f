// The stop of every serial line of the process, raised once a stop request
// is taken (Ctrl-C, Ctrl-Break, a station's stop). On Windows a read, write
// or drain may otherwise block for as long as its driver holds it, so each
// waits on this stop together with its I/O: raising it cancels the pending
// call at once, and every later call fails at once, until it is lowered;
// such a failure is told by SerialLine::stopped(). A POSIX line needs none of
// it: its calls poll with limits of their own, and a stop takes effect
// between units there.
#pragma once

namespace tovan {

void stop_serial_lines();
// Lowers the stop, for a later run in the same process.
void resume_serial_lines();

}  // namespace tovan
