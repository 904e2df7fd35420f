// The program's icons from its resources.
#pragma once
#include <windows.h>

namespace tovan::kit {

// The icon numbered `id` at `pixels` square, or null; shared, never destroyed.
HICON load_icon(int id, int pixels);

}  // namespace tovan::kit
