// The test driver with the Win32 backend: real dialogs and the system's
// boxes, their controls by number; keys go through the dialog manager as a
// dialog's message loop hands them on.
#include "ui/kit/testing/test_driver.h"

// Before <windows.h>, whose IDOK and IDCANCEL macros would take the names of
// the kit's constants.
#include "ui/kit/dialog.h"

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <objidl.h>  // what GDI+ needs that the lean <windows.h> leaves out
#include <gdiplus.h>

#include "platform/windows_text.h"
#include "ui/kit/win32/modal_win32.h"
#include "ui/kit/win32/window_text_win32.h"

namespace tovan::kit::testing {

namespace {

// The file dialog's name field (a list with an edit field on newer systems,
// an edit box on older ones) and its list of file types.
constexpr int kFileNameList = 0x047C;
constexpr int kFileNameEdit = 0x0480;
constexpr int kFileTypeList = 0x0470;

HWND hwnd(Window window) { return static_cast<HWND>(window.native()); }

// Looks among the window's direct children, whatever kind of window it is; so numbers also reach
// the buttons of message boxes and of the file dialog, unlike with the Qt backend.
HWND item(Window window, int id) { return ::GetDlgItem(hwnd(window), id); }

std::string class_of(HWND window)
{
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return utf8_from_wide(name);
}

HWND file_name_field(HWND dialog)
{
    // Null when the dialog has neither, by which kind_of() tells a message box from a file dialog.
    const HWND list = ::GetDlgItem(dialog, kFileNameList);
    return list ? list : ::GetDlgItem(dialog, kFileNameEdit);
}

std::vector<std::string> combo_entries(HWND list)
{
    std::vector<std::string> entries;
    const LRESULT count = list ? ::SendMessageW(list, CB_GETCOUNT, 0, 0) : 0;
    for (LRESULT i = 0; i < count; ++i) {
        // One more for the closing zero that CB_GETLBTEXT writes; the resize drops it again. For
        // "abc" that is a length of 3, a buffer of 4 and a string of 3.
        std::wstring entry(static_cast<size_t>(::SendMessageW(list, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
        entry.resize(static_cast<size_t>(::SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry.data()))));
        entries.push_back(utf8_from_wide(entry));
    }
    return entries;
}

// One message as a dialog's loop handles it: through the dialog manager of
// the top-level dialog it belongs to.
void dispatch(MSG& msg)
{
    // A key message is addressed to the control with the focus, while IsDialogMessageW needs the
    // dialog around it.
    const HWND root = msg.hwnd ? ::GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    // #32770 is the window class of the system's dialogs. IsDialogMessageW translates and
    // dispatches what it handles itself, so a message it took must not be dispatched again.
    if (root && class_of(root) == "#32770" && ::IsDialogMessageW(root, &msg))
        return;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
}

// A bitmap (selected into no device context) written as a PNG file by GDI+.
int write_png(HBITMAP bitmap, const std::string& path)
{
    // GDI+'s PNG encoder.
    constexpr CLSID kPngEncoder = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    const Gdiplus::GdiplusStartupInput input;
    ULONG_PTR session = 0;
    if (Gdiplus::GdiplusStartup(&session, &input, nullptr) != Gdiplus::Ok)
        return -1;
    Gdiplus::GpBitmap* image = nullptr;
    bool saved = Gdiplus::DllExports::GdipCreateBitmapFromHBITMAP(bitmap, nullptr, &image) == Gdiplus::Ok;
    if (saved) {
        saved = Gdiplus::DllExports::GdipSaveImageToFile(image, wide_from_utf8(path).c_str(), &kPngEncoder, nullptr) == Gdiplus::Ok;
        // Before GdiplusShutdown, after which no GDI+ object may be used; only an image that was
        // created is disposed of.
        Gdiplus::DllExports::GdipDisposeImage(image);
    }
    Gdiplus::GdiplusShutdown(session);
    return saved ? 0 : -1;
}

}  // namespace

Window window_of(const Dialog& dialog) { return Window(dialog.GetSafeHwnd()); }

Dialog* dialog_of(Window window)
{
    // Asked first, since only in a kit window is the value at DWLP_USER a DialogWindow's address;
    // in the system's boxes it would be misread.
    if (!window || !is_kit_window(hwnd(window)))
        return nullptr;
    auto* self = reinterpret_cast<DialogWindow*>(::GetWindowLongPtrW(hwnd(window), DWLP_USER));
    return dynamic_cast<Dialog*>(self);
}

Kind kind_of(Window window)
{
    if (is_kit_window(hwnd(window)))
        return Kind::kit_dialog;
    return file_name_field(hwnd(window)) ? Kind::file_dialog : Kind::message_box;
}

void set_modal_handler(std::function<void(Window)> handler)
{
    if (!handler) {
        set_modal_hook({});
        return;
    }
    set_modal_hook([handler = std::move(handler)](HWND window) { handler(Window(window)); });
}

void press(Window window, int id)
{
    // Sent, not posted: the button has notified its window by the time this returns, and a modal
    // window opened by the command runs its loop inside this call.
    if (const HWND button = item(window, id))
        ::SendMessageW(button, BM_CLICK, 0, 0);
}

void type(Window window, int id, const std::string& text)
{
    HWND control = item(window, id);
    // A drop-down list without an edit field has no child window, so nothing is set.
    if (control && class_of(control) == "ComboBox")
        control = ::GetWindow(control, GW_CHILD);  // its edit field
    if (control)
        ::SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide_from_utf8(text).c_str()));
}

std::string text(Window window, int id)
{
    const HWND control = item(window, id);
    return control ? window_text(control) : std::string();
}

bool enabled(Window window, int id)
{
    const HWND control = item(window, id);
    return control && ::IsWindowEnabled(control);
}

std::vector<std::string> list_entries(Window window, int id) { return combo_entries(item(window, id)); }

// What F4 in the field has the combo box do.
void open_list(Window window, int id)
{
    if (const HWND list = item(window, id))
        ::SendMessageW(list, CB_SHOWDROPDOWN, TRUE, 0);
}

// Enter goes to the field, which hands it to its open combo box.
void select_entry(Window window, int id, int index)
{
    const HWND list = item(window, id);
    if (!list)
        return;
    // Only while its list is open does the combo box claim Enter; otherwise the dialog manager
    // would press the default button with it.
    if (!::SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0))
        open_list(window, id);
    ::SendMessageW(list, CB_SETCURSEL, index, 0);
    // CB_SETCURSEL sends the dialog no notification; Enter is what takes the entry. The message
    // goes straight to dispatch(), so nothing waiting in the queue comes in between.
    MSG msg{::GetWindow(list, GW_CHILD), WM_KEYDOWN, VK_RETURN, 0, static_cast<DWORD>(::GetMessageTime()), {}};
    dispatch(msg);
    msg.message = WM_KEYUP;
    dispatch(msg);
    handle_events();
}

void focus(Window window, int id)
{
    // Unlike SetFocus, WM_NEXTDLGCTL has the dialog manager move the default button's border and
    // select an edit box's text too. TRUE says that wParam is a control's handle.
    if (const HWND control = item(window, id))
        ::SendMessageW(hwnd(window), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
}

bool has_focus(Window window, int id)
{
    const HWND control = item(window, id);
    return control && ::GetFocus() == control;
}

void key(Window window, Key key)
{
    const HWND focused = ::GetFocus();
    // The focus may be in another window of this thread; the key then goes to this window itself
    // and not to that one.
    const HWND target = focused && (focused == hwnd(window) || ::IsChild(hwnd(window), focused)) ? focused : hwnd(window);
    const WPARAM code = key == Key::enter ? VK_RETURN : VK_ESCAPE;
    MSG msg{target, WM_KEYDOWN, code, 0, static_cast<DWORD>(::GetMessageTime()), {}};
    dispatch(msg);
    msg.message = WM_KEYUP;
    dispatch(msg);
    handle_events();
}

void close(Window window)
{
    ::SendMessageW(hwnd(window), WM_SYSCOMMAND, SC_CLOSE, 0);
    handle_events();
}

bool query_end_session(Window window)
{
    return ::SendMessageW(hwnd(window), WM_QUERYENDSESSION, 0, 0) != FALSE;
}

void end_session(Window window)
{
    ::SendMessageW(hwnd(window), WM_ENDSESSION, TRUE, 0);
    handle_events();
}

// The command is sent without a button being needed: in a window that has no Cancel button the
// handle is null and the command still arrives.
void cancel(Window window)
{
    ::SendMessageW(hwnd(window), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(item(window, IDCANCEL)));
}

Rect window_rect(Window window)
{
    RECT frame{};
    ::GetWindowRect(hwnd(window), &frame);
    // RECT holds edges, not a size: 100 to 420 gives a width of 320.
    return {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top};
}

std::string caption(Window window) { return window_text(hwnd(window)); }

bool visible(Window window) { return ::IsWindowVisible(hwnd(window)); }

bool ended(Window window)
{
    // A kit dialog that was ended can stay visible until its loop sees it, so it is asked; the
    // system's boxes can only be judged by being shown.
    if (const Dialog* dialog = dialog_of(window))
        return dialog->ended();
    return !::IsWindowVisible(hwnd(window));
}

Window owner(Window window) { return Window(::GetWindow(hwnd(window), GW_OWNER)); }

Window find_window(const std::string& caption)
{
    struct Search {
        std::string caption;
        HWND found = nullptr;
    } search{caption};
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            // The callback is a plain function pointer and can capture nothing, so the search
            // travels through LPARAM. FALSE stops at the first match; without one `found` stays
            // null.
            auto& s = *reinterpret_cast<Search*>(data);
            if (window_text(window) != s.caption)
                return TRUE;
            s.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return Window(search.found);
}

Box read_box(Window window)
{
    Box box{{}, caption(window), Icon::none, {}, 0};
    for (HWND child = ::GetWindow(hwnd(window), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const std::string kind = class_of(child);
        if (kind == "Button") {
            box.buttons.push_back(::GetDlgCtrlID(child));
            // The button type is a value in the low style bits, not a flag of its own, so it is
            // masked out before comparing.
            if ((::GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
                box.default_button = ::GetDlgCtrlID(child);
        } else if (kind == "Static" && (::GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            // LoadIcon without a module gives the system's shared icon, the same handle each time,
            // so comparing handles tells which icon is shown.
            const auto icon = reinterpret_cast<HICON>(::SendMessageW(child, STM_GETICON, 0, 0));
            if (icon)
                box.icon = icon == ::LoadIconA(nullptr, IDI_WARNING)    ? Icon::warning
                           : icon == ::LoadIconA(nullptr, IDI_QUESTION) ? Icon::question
                                                                        : Icon::other;
        } else if (kind == "Static" && !window_text(child).empty()) {
            box.text = window_text(child);
        }
    }
    return box;
}

void accept_box(Window box) { press(box, IDOK); }

void answer_box(Window box, int button) { press(box, button); }

std::string file_dialog_folder(Window dialog)
{
    std::wstring folder(MAX_PATH * 4, L'\0');
    const LRESULT length = ::SendMessageW(hwnd(dialog), CDM_GETFOLDERPATH, folder.size(),
                                          reinterpret_cast<LPARAM>(folder.data()));
    // The returned length counts the closing zero: for C:\a it is 5, and 4 stay. A negative one
    // means failure and gives an empty folder.
    folder.resize(length > 0 ? static_cast<size_t>(length) - 1 : 0);
    return utf8_from_wide(folder);
}

std::vector<std::string> file_dialog_types(Window dialog)
{
    return combo_entries(::GetDlgItem(hwnd(dialog), kFileTypeList));
}

std::vector<std::string> file_dialog_buttons(Window dialog) { return {text(dialog, IDOK), text(dialog, IDCANCEL)}; }

void choose_file(Window dialog, const std::string& name)
{
    ::SetWindowTextW(file_name_field(hwnd(dialog)), wide_from_utf8(name).c_str());
    press(dialog, IDOK);
}

int progress_upper(Window window, int id)
{
    const HWND bar = item(window, id);
    return bar ? static_cast<int>(::SendMessageW(bar, PBM_GETRANGE, FALSE, 0)) : -1;
}

int progress_position(Window window, int id)
{
    const HWND bar = item(window, id);
    return bar ? static_cast<int>(::SendMessageW(bar, PBM_GETPOS, 0, 0)) : -1;
}

bool item_shown(Window window, int id)
{
    const HWND control = item(window, id);
    // The style bit and not IsWindowVisible, which is also false while the window around the
    // control is hidden.
    return control && (::GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE);
}

std::vector<std::string> system_menu(Window window)
{
    std::vector<std::string> items;
    // FALSE gets the window's own menu as it stands; TRUE would set it back to the system's. A
    // window without one gives an empty list.
    const HMENU menu = ::GetSystemMenu(hwnd(window), FALSE);
    const int count = menu ? ::GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        // Zeroed anew for each item, so a separator, whose text is not read, comes out as "".
        wchar_t text[128] = {};
        if (!(::GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR))
            ::GetMenuStringW(menu, i, text, 128, MF_BYPOSITION);
        items.push_back(utf8_from_wide(text));
    }
    return items;
}

int save_picture(Window window, const std::string& path)
{
    // Painted now, then read back from the screen.
    ::RedrawWindow(hwnd(window), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    handle_events();
    // Read after the events, which may have moved the window. The copy comes from the screen, so
    // whatever covers the window is in the picture too.
    const Rect frame = window_rect(window);
    const HDC screen = ::GetDC(nullptr);
    const HDC memory = ::CreateCompatibleDC(screen);
    const HBITMAP bitmap = ::CreateCompatibleBitmap(screen, frame.width, frame.height);
    // Kept so that the bitmap can be taken out of the device context again, as both write_png()
    // and DeleteObject need it.
    const HGDIOBJ before = ::SelectObject(memory, bitmap);
    const bool copied = ::BitBlt(memory, 0, 0, frame.width, frame.height, screen, frame.left, frame.top, SRCCOPY);
    ::SelectObject(memory, before);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    const bool written = copied && write_png(bitmap, path) == 0;
    ::DeleteObject(bitmap);
    return written ? 0 : -1;
}

const char* backend_name() { return "windows"; }

void handle_events()
{
    // What waits now; not what handling it posts again (a timer, a repaint).
    const DWORD start = ::GetTickCount();
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // The quit is meant for the loop around this call, so it is put back; going on would fetch
        // it again and again.
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        dispatch(msg);
        // A message newer than the start is still handled, then the loop ends. The signed
        // difference survives the tick count's wrap: start 0xFFFFFFFB and time 5 give 10.
        if (static_cast<LONG>(msg.time - start) > 0)
            return;
    }
}

std::vector<int> close_signals() { return {CTRL_BREAK_EVENT, CTRL_C_EVENT}; }

// The system delivers a console event by starting a thread in the process at
// the console control routine, which calls the handlers. The same here: a
// process started without a console of its own (under Wine from a pipe) can
// have none generated for it.
int raise_close_signal(int number)
{
    const HMODULE base = ::GetModuleHandleW(L"kernelbase.dll");
    const auto routine =
        base ? reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(::GetProcAddress(base, "CtrlRoutine")))
             : nullptr;
    if (!routine)
        return -1;
    const HANDLE thread = ::CreateThread(nullptr, 0, routine, reinterpret_cast<void*>(static_cast<INT_PTR>(number)), 0, nullptr);
    if (!thread)
        return -1;
    // Once the routine has returned, the handler's request waits in the queue.
    const bool delivered = ::WaitForSingleObject(thread, 10000) == WAIT_OBJECT_0;
    ::CloseHandle(thread);
    // After ten seconds the answer is -1; closing the handle does not stop the thread.
    return delivered ? 0 : -1;
}

}  // namespace tovan::kit::testing
