// The dialog's window with the Win32 backend: a real dialog built from the
// template, its controls by number, the system menu and the window's
// geometry.
#include "ui/kit/dialog.h"

#include <string>
#include <vector>

#include <windows.h>
#include <commctrl.h>
// Dialog::AppendMenu is the dialog's member, not the system function's
// narrow or wide name.
#undef AppendMenu

#include "platform/windows_text.h"
#include "ui/kit/modal.h"
#include "ui/kit/win32/dialog_template_win32.h"
#include "ui/kit/win32/icons_win32.h"
#include "ui/kit/win32/modal_win32.h"
#include "platform/system_menu_win32.h"
#include "ui/kit/win32/window_text_win32.h"

namespace tovan::kit {

namespace {

Dialog* owner_for(const res::DialogTemplate& dialog_template, Dialog* owner)
{
    // An application window stands on its own.
    if (dialog_template.style & res::kAppWindow)
        return nullptr;
    return owner ? owner : main_window();
}

class Win32PaintContext : public PaintContext {
public:
    explicit Win32PaintContext(HDC dc) : dc_(dc) {}
    void DrawIcon(int x, int y, int icon_id) override
    {
        if (const HICON icon = load_icon(icon_id, kIconPixels))
            ::DrawIconEx(dc_, x, y, icon, kIconPixels, kIconPixels, 0, nullptr, DI_NORMAL);
    }

private:
    HDC dc_;
};

// The focus to the first enabled tab stop the way the dialog manager moves
// it: a push button taking it becomes the default one, so Enter presses it.
void focus_first_tab_stop(HWND dialog)
{
    if (const HWND first = ::GetNextDlgTabItem(dialog, nullptr, FALSE))
        ::SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
}

// The dialog's face at `point_size` on the screen; null when it cannot be
// made. The caller deletes it.
HFONT make_font(const char* face, int point_size, bool bold)
{
    const HDC screen = ::GetDC(nullptr);
    const int height = -::MulDiv(point_size, ::GetDeviceCaps(screen, LOGPIXELSY), 72);
    ::ReleaseDC(nullptr, screen);
    return ::CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                         wide_from_utf8(face).c_str());
}

// Windows ends a program that has not answered WM_ENDSESSION within 5 s.
constexpr ULONGLONG kSessionEndLimitMs = 4500;

// Handles the thread's messages, the work's end among them, while `blocked`
// holds and the system's time lasts.
void await_session_end_allowed(const bool& blocked)
{
    const ULONGLONG until = ::GetTickCount64() + kSessionEndLimitMs;
    for (ULONGLONG now = ::GetTickCount64(); blocked && now < until; now = ::GetTickCount64()) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(until - now), QS_ALLINPUT);
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                ::PostQuitMessage(static_cast<int>(message.wParam));  // for the loop that owns it
                return;
            }
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
}

}  // namespace

// The system's dialog procedure for every kit window: `this` arrives with
// WM_INITDIALOG and is kept in the window's dialog data.
struct DialogProcedure {
    static INT_PTR CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
    {
        if (message == WM_INITDIALOG) {
            ::SetWindowLongPtrW(window, DWLP_USER, lparam);
            reinterpret_cast<DialogWindow*>(lparam)->hwnd_ = window;
            mark_kit_window(window, true);
        }
        auto* self = reinterpret_cast<DialogWindow*>(::GetWindowLongPtrW(window, DWLP_USER));
        return self ? handle(*self, message, wparam, lparam) : FALSE;
    }

    static INT_PTR handle(DialogWindow& self, UINT message, WPARAM wparam, LPARAM lparam)
    {
        if (self.list_message(message, wparam, lparam))
            return TRUE;
        switch (message) {
        case WM_INITDIALOG: {
            RECT frame{};
            ::GetWindowRect(self.hwnd_, &frame);
            self.smallest_width_ = frame.right - frame.left;
            self.smallest_height_ = frame.bottom - frame.top;
            // The focus is set here, not by the system's default: that
            // leaves the default push button where it was.
            if (self.window_init())
                focus_first_tab_stop(self.hwnd_);
            return FALSE;
        }
        case WM_COMMAND: {
            // Clicks, and IDOK / IDCANCEL from the dialog manager (Enter,
            // Esc, the close box). A disabled button gives no command.
            const HWND control = reinterpret_cast<HWND>(lparam);
            if (HIWORD(wparam) != BN_CLICKED || (control && !::IsWindowEnabled(control)))
                return FALSE;
            self.window_command(LOWORD(wparam));
            return TRUE;
        }
        case WM_SYSCOMMAND:
            // The platform's own commands (the close item among them, which
            // comes back as IDCANCEL) stay the system's.
            if (const UINT command = appended_system_command(message, wparam)) {
                self.window_sys_command(command);
                return TRUE;
            }
            return FALSE;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            const HDC dc = ::BeginPaint(self.hwnd_, &paint);
            Win32PaintContext context(dc);
            self.window_paint(context);
            ::EndPaint(self.hwnd_, &paint);
            return TRUE;
        }
        case WM_SIZE:
            if (wparam != SIZE_MINIMIZED)
                self.window_size(LOWORD(lparam), HIWORD(lparam));
            return FALSE;
        case WM_GETMINMAXINFO:
            // A resizable window is never made smaller than it was built.
            if (self.smallest_width_) {
                auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
                limits->ptMinTrackSize = {self.smallest_width_, self.smallest_height_};
            }
            return FALSE;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT: {
            // A static text or a read-only edit box about to paint: the
            // colours set for it, if any.
            const auto look = self.looks_.find(::GetDlgCtrlID(reinterpret_cast<HWND>(lparam)));
            if (look == self.looks_.end() || !look->second.brush)
                return FALSE;
            const HDC dc = reinterpret_cast<HDC>(wparam);
            ::SetTextColor(dc, look->second.text);
            ::SetBkColor(dc, look->second.background);
            return reinterpret_cast<INT_PTR>(look->second.brush);
        }
        case WM_QUERYENDSESSION:
            // A log-off or shutdown asks: a close request, and a refusal
            // while work runs that must end first (Windows shows the reason).
            self.window_session_end();
            ::SetWindowLongPtrW(self.hwnd_, DWLP_MSGRESULT, self.session_end_blocked_ ? FALSE : TRUE);
            return TRUE;
        case WM_ENDSESSION:
            // The session ends now, and the process with it once this
            // returns: the work is stopped and given what time there is.
            if (wparam) {
                self.window_session_end();
                await_session_end_allowed(self.session_end_blocked_);
            }
            ::SetWindowLongPtrW(self.hwnd_, DWLP_MSGRESULT, 0);
            return TRUE;
        case WM_NCDESTROY:
            mark_kit_window(self.hwnd_, false);
            ::SetWindowLongPtrW(self.hwnd_, DWLP_USER, 0);
            self.hwnd_ = nullptr;
            return FALSE;
        default:
            return FALSE;
        }
    }
};

Dialog::Dialog(const res::DialogTemplate& dialog_template, Dialog* owner)
    : template_(dialog_template), owner_(owner_for(dialog_template, owner))
{
}

Dialog::~Dialog() { destroy_window(); }

int Dialog::DoModal()
{
    // A dialog ended while it initialised (from a box it showed there, say)
    // does not run at all. A modal window lasts for its run.
    ended_ = false;
    result_ = IDCANCEL;
    Create();
    if (!hwnd_)
        return -1;
    if (!ended_) {
        place_over_owner();
        modal_ = true;
        run_modal(hwnd_, ended_, [this] { window_command(IDCANCEL); });
        modal_ = false;
    }
    destroy_window();
    return result_;
}

void Dialog::Create()
{
    if (!hwnd_) {
        // WM_INITDIALOG initialises the dialog and sets the focus.
        const std::vector<WORD> words = dialog_template_words(template_);
        ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(words.data()),
                                     owner_ ? owner_->GetSafeHwnd() : nullptr, DialogProcedure::procedure,
                                     reinterpret_cast<LPARAM>(static_cast<DialogWindow*>(this)));
        return;
    }
    if (window_init())
        focus_first_tab_stop(hwnd_);
}

void Dialog::ShowWindow(bool show)
{
    if (hwnd_)
        ::ShowWindow(hwnd_, show ? SW_SHOW : SW_HIDE);
}

bool Dialog::IsWindowVisible() const { return hwnd_ && ::IsWindowVisible(hwnd_); }

bool Dialog::IsIconic() const { return hwnd_ && ::IsIconic(hwnd_); }

void Dialog::BringWindowToTop()
{
    if (!hwnd_)
        return;
    ::BringWindowToTop(hwnd_);
    ::SetForegroundWindow(hwnd_);
}

void Dialog::MoveWindow(Point frame_origin)
{
    if (hwnd_)
        ::SetWindowPos(hwnd_, nullptr, frame_origin.x, frame_origin.y, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Point Dialog::GetWindowOrigin() const
{
    RECT frame{};
    if (hwnd_)
        ::GetWindowRect(hwnd_, &frame);
    return {frame.left, frame.top};
}

Size Dialog::GetWindowSize() const
{
    RECT frame{};
    if (hwnd_)
        ::GetWindowRect(hwnd_, &frame);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

Point Dialog::ClientToScreen(Point client) const
{
    POINT at{client.x, client.y};
    if (hwnd_)
        ::ClientToScreen(hwnd_, &at);
    return {at.x, at.y};
}

void Dialog::SetIcon(int icon_id)
{
    if (!hwnd_)
        return;
    const HICON big = load_icon(icon_id, ::GetSystemMetrics(SM_CXICON));
    const HICON little = load_icon(icon_id, ::GetSystemMetrics(SM_CXSMICON));
    ::SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    ::SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(little));
}

bool Dialog::HasItem(int id) const { return GetDlgItem(id) != nullptr; }

void Dialog::EnableItem(int id, bool enable)
{
    if (const HWND item = GetDlgItem(id))
        ::EnableWindow(item, enable);
}

bool Dialog::IsItemEnabled(int id) const
{
    const HWND item = GetDlgItem(id);
    return item && ::IsWindowEnabled(item);
}

// A combo box's window text is its edit field's.
std::string Dialog::GetItemText(int id) const
{
    const HWND item = GetDlgItem(id);
    return item ? window_text(item) : std::string();
}

void Dialog::SetItemText(int id, const std::string& text)
{
    if (const HWND item = GetDlgItem(id))
        ::SetWindowTextW(item, wide_from_utf8(text).c_str());
}

void Dialog::AddListEntry(int id, const std::string& text)
{
    if (const HWND list = GetDlgItem(id))
        ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide_from_utf8(text).c_str()));
}

int Dialog::ListEntryCount(int id) const
{
    const HWND list = GetDlgItem(id);
    const LRESULT count = list ? ::SendMessageW(list, CB_GETCOUNT, 0, 0) : 0;
    return count == CB_ERR ? 0 : static_cast<int>(count);
}

std::string Dialog::ListEntry(int id, int index) const
{
    const HWND list = GetDlgItem(id);
    const LRESULT length = list ? ::SendMessageW(list, CB_GETLBTEXTLEN, index, 0) : CB_ERR;
    if (length == CB_ERR)
        return {};
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT got = ::SendMessageW(list, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(got == CB_ERR ? 0 : static_cast<size_t>(got));
    return utf8_from_wide(text);
}

void Dialog::SelectListEntry(int id, int index)
{
    if (const HWND list = GetDlgItem(id))
        ::SendMessageW(list, CB_SETCURSEL, index, 0);
}

// The combo box empties its edit field with its entries: the text is put back.
void Dialog::ClearList(int id)
{
    if (const HWND list = GetDlgItem(id)) {
        const std::string typed = window_text(list);
        ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
        ::SetWindowTextW(list, wide_from_utf8(typed).c_str());
    }
}

void Dialog::SetItemProgress(int id, int lower, int upper, int position)
{
    if (const HWND bar = GetDlgItem(id)) {
        ::SendMessageW(bar, PBM_SETRANGE32, lower, upper);
        ::SendMessageW(bar, PBM_SETPOS, position, 0);
    }
}

void Dialog::ShowItem(int id, bool show)
{
    if (const HWND item = GetDlgItem(id))
        ::ShowWindow(item, show ? SW_SHOWNA : SW_HIDE);
}

// The way the dialog manager moves the focus, so that the default push
// button follows it.
void Dialog::FocusItem(int id)
{
    if (const HWND item = GetDlgItem(id))
        ::SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item), TRUE);
}

void Dialog::SetItemColours(int id, Colour background, Colour text)
{
    const HWND item = GetDlgItem(id);
    if (!item)
        return;
    ItemLook& look = looks_[id];
    look.background = RGB(background.red, background.green, background.blue);
    look.text = RGB(text.red, text.green, text.blue);
    if (look.brush)
        ::DeleteObject(look.brush);
    look.brush = ::CreateSolidBrush(look.background);
    ::InvalidateRect(item, nullptr, TRUE);
}

void Dialog::SetItemFont(int id, int point_size, bool bold)
{
    const HWND item = GetDlgItem(id);
    if (!item)
        return;
    const HFONT font = make_font(template_.font, point_size, bold);
    if (!font)
        return;
    ItemLook& look = looks_[id];
    ::SendMessageW(item, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (look.font)
        ::DeleteObject(look.font);
    look.font = font;
}

Rect Dialog::GetItemRect(int id) const
{
    const HWND item = GetDlgItem(id);
    RECT place{};
    if (!item || !::GetWindowRect(item, &place))
        return {};
    ::MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&place), 2);
    return {place.left, place.top, place.right - place.left, place.bottom - place.top};
}

void Dialog::MoveItem(int id, Rect place)
{
    if (const HWND item = GetDlgItem(id)) {
        ::SetWindowPos(item, nullptr, place.x, place.y, place.cx, place.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        ::InvalidateRect(item, nullptr, TRUE);
    }
}

Size Dialog::GetClientSize() const
{
    RECT client{};
    if (hwnd_)
        ::GetClientRect(hwnd_, &client);
    return {client.right, client.bottom};
}

// As a word-wrapping static text draws its text.
Size Dialog::MeasureText(const std::string& text, int width, int point_size, bool bold) const
{
    const HFONT font = make_font(template_.font, point_size, bold);
    if (!font)
        return {};
    const HDC dc = ::GetDC(hwnd_);
    const HGDIOBJ was = ::SelectObject(dc, font);
    const std::wstring wide = wide_from_utf8(text);
    RECT room{0, 0, width, 0};
    ::DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &room,
                DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    ::SelectObject(dc, was);
    ::ReleaseDC(hwnd_, dc);
    ::DeleteObject(font);
    return {room.right - room.left, room.bottom - room.top};
}

void Dialog::EndDialog(int result)
{
    ended_ = true;
    result_ = result;
    // A modal run hides its window once the owner is enabled again.
    if (!modal_)
        ShowWindow(false);
}

void Dialog::BlockSessionEnd(const char* reason)
{
    session_end_blocked_ = true;
    // Windows without the reason (or before the window exists) still gets
    // the refusal of WM_QUERYENDSESSION.
    if (hwnd_)
        ::ShutdownBlockReasonCreate(hwnd_, wide_from_utf8(reason).c_str());
}

void Dialog::AllowSessionEnd()
{
    session_end_blocked_ = false;
    if (hwnd_)
        ::ShutdownBlockReasonDestroy(hwnd_);
}

void Dialog::AppendMenu(unsigned command, const char* text)
{
    // A menu that refuses the item leaves the window without it; nothing
    // else depends on it being there.
    if (hwnd_ && (template_.style & res::kSysMenu))
        static_cast<void>(append_system_menu_item(hwnd_, command, text));
}

// The window's side.

DialogWindow::~DialogWindow()
{
    for (const auto& [id, look] : looks_) {
        if (look.brush)
            ::DeleteObject(look.brush);
        if (look.font)
            ::DeleteObject(look.font);
    }
}

HWND DialogWindow::GetDlgItem(int id) const
{
    if (!hwnd_ || id == res::kNoId)
        return nullptr;
    return ::GetDlgItem(hwnd_, id);
}

void DialogWindow::destroy_window()
{
    if (!hwnd_)
        return;
    const HWND window = hwnd_;
    mark_kit_window(window, false);
    ::SetWindowLongPtrW(window, DWLP_USER, 0);
    hwnd_ = nullptr;
    ::DestroyWindow(window);
}

}  // namespace tovan::kit
