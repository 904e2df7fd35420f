/*
 * Sorts a header name into one of three toolkit names by prefix or by whole-name comparison, and
 * gives an empty string for the rest.
 */
#include "tests/layers/toolkit_headers.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace tovan::layers {

namespace {

constexpr std::array<std::string_view, 8> kWin32Gui = {
    "commctrl.h", "commdlg.h", "gdiplus.h", "richedit.h", "uxtheme.h", "wingdi.h", "winuser.h", "prsht.h",
};

bool same_without_case(std::string_view a, std::string_view b)
{
    // The unsigned char parameters matter: std::tolower is undefined for negative values other
    // than EOF.
    return std::ranges::equal(
        a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

std::string toolkit_of(std::string_view header)
{
    // Case counts here, which keeps <queue> out.
    if (header.starts_with('Q'))
        return "<Q*>";
    if (same_without_case(header, "windows.h"))
        return "<windows.h>";
    if (std::ranges::any_of(kWin32Gui, [header](std::string_view gui) { return same_without_case(header, gui); }))
        return "<win32-gui>";
    return {};
}

}  // namespace tovan::layers
