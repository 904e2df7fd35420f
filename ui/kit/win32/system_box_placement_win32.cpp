// Before <windows.h>, whose IDOK and IDCANCEL macros would take the names of
// the kit's constants.
#include "ui/kit/modal_placement.h"

#include "ui/kit/win32/system_box_placement_win32.h"

namespace tovan::kit {

namespace {

thread_local SystemBoxPlacement* t_innermost = nullptr;

Size frame_size(HWND window)
{
    RECT frame{};
    ::GetWindowRect(window, &frame);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

void place(SystemBoxPlacement& placement)
{
    placement.placed_size = frame_size(placement.box);
    const Point at = modal_box_origin(*placement.owner, placement.placed_size);
    ::SetWindowPos(placement.box, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A box that lays itself out further once shown (the file dialog) is placed
// again for its final size, from its own message loop.
void CALLBACK place_again_if_resized(HWND, UINT, UINT_PTR timer, DWORD)
{
    ::KillTimer(nullptr, timer);
    SystemBoxPlacement* placement = t_innermost;
    if (!placement || placement->timer != timer)
        return;
    placement->timer = 0;
    if (::IsWindow(placement->box) && frame_size(placement->box) != placement->placed_size)
        place(*placement);
}

// The box is activated as it is first shown: placed then, it opens where
// it belongs.
LRESULT CALLBACK place_on_activation(int code, WPARAM wparam, LPARAM lparam)
{
    SystemBoxPlacement* placement = t_innermost;
    const HWND window = reinterpret_cast<HWND>(wparam);
    if (code == HCBT_ACTIVATE && placement && !placement->box &&
        ::GetWindow(window, GW_OWNER) == placement->owner->GetSafeHwnd() && placement->owner->IsWindowVisible()) {
        placement->box = window;
        place(*placement);
        placement->timer = ::SetTimer(nullptr, 0, 0, place_again_if_resized);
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
    if (timer)
        ::KillTimer(nullptr, timer);
    t_innermost = outer;
}

}  // namespace tovan::kit
