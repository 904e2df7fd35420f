// Before <windows.h>, whose IDOK and IDCANCEL macros would take the names of
// the kit's constants.
#include "ui/kit/modal_placement.h"

#include "ui/kit/win32/system_box_placement_win32.h"

namespace tovan::kit {

namespace {

thread_local SystemBoxPlacement* t_innermost = nullptr;

// The box is activated as it is first shown: placed then, it opens where
// it belongs.
LRESULT CALLBACK place_on_activation(int code, WPARAM wparam, LPARAM lparam)
{
    SystemBoxPlacement* placement = t_innermost;
    const HWND box = reinterpret_cast<HWND>(wparam);
    if (code == HCBT_ACTIVATE && placement && !placement->placed &&
        ::GetWindow(box, GW_OWNER) == placement->owner->GetSafeHwnd() && placement->owner->IsWindowVisible()) {
        placement->placed = true;
        RECT frame{};
        if (::GetWindowRect(box, &frame)) {
            const Point at = modal_box_origin(*placement->owner, {frame.right - frame.left, frame.bottom - frame.top});
            ::SetWindowPos(box, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace

SystemBoxPlacement::SystemBoxPlacement(const Dialog* owner_dialog) : owner(owner_dialog)
{
    if (!owner || !owner->GetSafeHwnd())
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
