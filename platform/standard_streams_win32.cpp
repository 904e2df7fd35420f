// On Windows a missing standard handle is null and no new handle takes its
// place, so what is printed is dropped and never reaches a port or a pipe.
#include "platform/standard_streams.h"

namespace tovan {

void fill_closed_standard_streams() {}

}  // namespace tovan
