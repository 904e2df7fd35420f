#include "platform/line_stop.h"

#include "platform/line_stop_win32.h"

namespace tovan {

HANDLE line_stop_event()
{
    // Made once, thread-safely: a console handler's thread may be first.
    static const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return event;
}

void stop_serial_lines()
{
    ::SetEvent(line_stop_event());
}

void resume_serial_lines()
{
    ::ResetEvent(line_stop_event());
}

}  // namespace tovan
