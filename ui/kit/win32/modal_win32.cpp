#include "ui/kit/modal.h"
#include "ui/kit/modal_placement.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "ui/kit/win32/modal_win32.h"

namespace tovan::kit {

namespace {

Dialog* g_main_window = nullptr;
ModalHook g_hook;
std::vector<SystemBoxWatch*> g_watches;  // innermost last

constexpr wchar_t kKitWindowProperty[] = L"tovan.kit.dialog";

// Message number ranges without the keyboard and mouse input.
struct MessageRange {
    UINT first, last;
};
constexpr MessageRange kNonInput[] = {
    {0, WM_NCMOUSEMOVE - 1},
    {WM_NCXBUTTONDBLCLK + 1, WM_KEYFIRST - 1},
    {WM_KEYLAST + 1, WM_MOUSEFIRST - 1},
    {WM_MOUSELAST + 1, 0xFFFFFFFF},
};

bool peek_non_input(MSG& msg)
{
    for (const MessageRange& range : kNonInput) {
        if (::PeekMessageW(&msg, nullptr, range.first, range.last, PM_REMOVE))
            return true;
    }
    return false;
}

// Dispatches one message; through the dialog keyboard of `dialog` if given.
// False on WM_QUIT, which is put back for the outer loop.
bool dispatch(const MSG& msg, HWND dialog)
{
    if (msg.message == WM_QUIT) {
        ::PostQuitMessage(static_cast<int>(msg.wParam));
        return false;
    }
    if (dialog && ::IsDialogMessageW(dialog, const_cast<MSG*>(&msg)))
        return true;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
    return true;
}

// True when the message came after `start`: the waiting ones are done.
bool posted_after(const MSG& msg, DWORD start) { return static_cast<LONG>(msg.time - start) > 0; }

bool is_system_dialog(HWND window)
{
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    return std::wstring_view(name) == L"#32770" && !is_kit_window(window);
}

Size frame_size(HWND window)
{
    RECT frame{};
    ::GetWindowRect(window, &frame);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

void place(SystemBoxWatch& watch)
{
    watch.placed_size = frame_size(watch.box);
    const Point at = modal_box_origin(*watch.owner, watch.placed_size);
    ::SetWindowPos(watch.box, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// From the box's own loop: a box that laid itself out further once shown
// (the file dialog) is placed again for its final size, then it goes to the
// hook.
void CALLBACK place_again_and_hand_to_hook(HWND, UINT, UINT_PTR timer, DWORD)
{
    ::KillTimer(nullptr, timer);
    SystemBoxWatch* watch = nullptr;
    for (SystemBoxWatch* w : g_watches) {
        if (w->timer == timer)
            watch = w;
    }
    if (!watch)
        return;
    watch->timer = 0;
    const HWND box = watch->box;
    if (watch->placed && ::IsWindow(box) && frame_size(box) != watch->placed_size)
        place(*watch);
    const ModalHook hook = g_hook;
    if (!hook)
        return;
    if (::IsWindow(box))
        hook(box);
    // A box that was answered is hidden while its loop ends.
    if (::IsWindow(box) && ::IsWindowVisible(box))
        ::PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
}

// The box is activated as it is first shown: placed then, it opens where it
// belongs.
LRESULT CALLBACK watch_activations(int code, WPARAM wparam, LPARAM lparam)
{
    if (code == HCBT_ACTIVATE && !g_watches.empty()) {
        SystemBoxWatch* watch = g_watches.back();
        const HWND window = reinterpret_cast<HWND>(wparam);
        if (!watch->box && is_system_dialog(window)) {
            watch->box = window;
            const Dialog* owner = watch->owner;
            if (owner && owner->GetSafeHwnd() && ::GetWindow(window, GW_OWNER) == owner->GetSafeHwnd() &&
                owner->IsWindowVisible()) {
                place(*watch);
                watch->placed = true;
            }
            // The box is still being shown: the rest happens in its own loop.
            watch->timer = ::SetTimer(nullptr, 0, 0, place_again_and_hand_to_hook);
        }
    }
    return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace

void set_main_window(Dialog* window) { g_main_window = window; }

Dialog* main_window() { return g_main_window; }

void set_modal_hook(ModalHook hook) { g_hook = std::move(hook); }

void mark_kit_window(HWND window, bool mark)
{
    if (mark)
        ::SetPropW(window, kKitWindowProperty, reinterpret_cast<HANDLE>(1));
    else
        ::RemovePropW(window, kKitWindowProperty);
}

bool is_kit_window(HWND window) { return ::GetPropW(window, kKitWindowProperty) != nullptr; }

void run_modal(HWND dialog, const bool& ended, const std::function<void()>& cancel)
{
    const HWND owner = ::GetWindow(dialog, GW_OWNER);
    const bool disable_owner = owner && ::IsWindowEnabled(owner);
    if (disable_owner)
        ::EnableWindow(owner, FALSE);
    ::ShowWindow(dialog, SW_SHOW);
    MSG msg;
    if (g_hook) {
        const ModalHook hook = g_hook;
        hook(dialog);
        // What the hook posted (keys, say) is handled as the loop would.
        const DWORD start = ::GetTickCount();
        while (!ended && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!dispatch(msg, dialog) || posted_after(msg, start))
                break;
        }
        if (!ended)
            cancel();
    } else {
        while (!ended) {
            // GetMessageW gives WM_QUIT as 0, which dispatch() hands on.
            if (::GetMessageW(&msg, nullptr, 0, 0) == -1 || !dispatch(msg, dialog))
                break;
        }
    }
    // The owner takes the activation back before the dialog goes.
    if (disable_owner)
        ::EnableWindow(owner, TRUE);
    ::SetWindowPos(dialog, nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void drain_events()
{
    // Input waits for the event loop proper: a click handled here would run
    // inside the caller, and a box it opens would hold the caller until
    // closed.
    const DWORD start = ::GetTickCount();
    MSG msg;
    while (peek_non_input(msg)) {
        if (!dispatch(msg, nullptr) || posted_after(msg, start))
            break;
    }
}

SystemBoxWatch::SystemBoxWatch(const Dialog* owner_dialog) : owner(owner_dialog)
{
    if (!g_hook && !(owner && owner->GetSafeHwnd()))
        return;
    hook = ::SetWindowsHookExW(WH_CBT, watch_activations, nullptr, ::GetCurrentThreadId());
    if (hook)
        g_watches.push_back(this);
}

SystemBoxWatch::~SystemBoxWatch()
{
    if (!hook)
        return;
    ::UnhookWindowsHookEx(hook);
    if (timer)
        ::KillTimer(nullptr, timer);
    std::erase(g_watches, this);
}

}  // namespace tovan::kit
