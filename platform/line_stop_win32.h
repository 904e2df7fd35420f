// The event behind stop_serial_lines(), for the Windows line's waits.
#pragma once
#include <windows.h>

namespace tovan {

// A manual-reset event, set while the lines are stopped; made on first use
// and kept for the life of the process.
HANDLE line_stop_event();

}  // namespace tovan
