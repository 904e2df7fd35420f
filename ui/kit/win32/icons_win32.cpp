/*
 * Loads icons from the running program's own resources, letting the system cache the shared
 * handles.
 */
#include "ui/kit/win32/icons_win32.h"

namespace tovan::kit {

HICON load_icon(int id, int pixels)
{
    return static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON,
                                           pixels, pixels, LR_SHARED));
}

}  // namespace tovan::kit
