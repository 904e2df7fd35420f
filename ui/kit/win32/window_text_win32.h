// A window's text (caption, control text) as UTF-8.
#pragma once
#include <windows.h>

#include <string>

namespace tovan::kit {

std::string window_text(HWND window);

}  // namespace tovan::kit
