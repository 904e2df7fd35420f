// Before <windows.h>, whose IDOK and IDCANCEL macros would take the names of
// the kit's constants.
#include "ui/kit/modal_placement.h"
#include "ui/kit/screen_areas.h"

#include "ui/kit/win32/system_box_placement_win32.h"

namespace tovan::kit {

namespace {

thread_local SystemBoxPlacement* t_innermost = nullptr;

Point origin_of(const RECT& r) { return {r.left, r.top}; }
Size size_of(const RECT& r) { return {r.right - r.left, r.bottom - r.top}; }

// The box is activated as it is first shown: placed then, it opens where
// it belongs.
LRESULT CALLBACK place_on_activation(int code, WPARAM wparam, LPARAM lparam)
{
    SystemBoxPlacement* placement = t_innermost;
    const HWND box = reinterpret_cast<HWND>(wparam);
    if (code == HCBT_ACTIVATE && placement && !placement->placed && ::GetWindow(box, GW_OWNER) == placement->owner &&
        ::IsWindowVisible(placement->owner)) {
        placement->placed = true;
        RECT owner{}, frame{};
        if (::GetWindowRect(placement->owner, &owner) && ::GetWindowRect(box, &frame)) {
            const Point at = modal_box_origin(origin_of(owner), size_of(owner), size_of(frame), screen_work_areas());
            ::SetWindowPos(box, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace

SystemBoxPlacement::SystemBoxPlacement(HWND owner_window) : owner(owner_window)
{
    if (!owner)
        return;
    hook = ::SetWindowsHookExW(WH_CBT, place_on_activation, nullptr, ::GetCurrentThreadId());
    if (hook) {
        outer = t_innermost;
        t_innermost = this;
    }
}

SystemBoxPlacement::~SystemBoxPlacement()
{
    if (!hook)
        return;
    ::UnhookWindowsHookEx(hook);
    t_innermost = outer;
}

}  // namespace tovan::kit
