// POSIX lines poll with limits of their own: a stop takes effect between
// units, and there is nothing to cut short.
#include "platform/line_stop.h"

namespace tovan {

void stop_serial_lines() {}

void resume_serial_lines() {}

}  // namespace tovan
