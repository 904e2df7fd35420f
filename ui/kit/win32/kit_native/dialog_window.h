// The window behind every dialog with the Win32 backend: a real dialog made
// from the template in memory, with the template's controls. It reports
// commands, system commands and painting to the dialog through the window_*
// calls. The header names the window handle's type without <windows.h>, so
// that the system's macros stay out of the dialogs built on it.
#pragma once
#include <cstdint>
#include <map>
#include <string>

struct HWND__;
struct HBRUSH__;
struct HFONT__;

namespace tovan::kit {

class PaintContext;
struct DialogProcedure;

class DialogWindow {
public:
    virtual ~DialogWindow();
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;

    // The dialog's window: null before it is built and after a modal run.
    HWND__* GetSafeHwnd() const { return hwnd_; }
    // The control numbered `id`, or null: for the backend and for tests that
    // drive the controls.
    HWND__* GetDlgItem(int id) const;
    // How the last run ended: IDOK, IDCANCEL or what EndDialog was given.
    int result() const { return result_; }
    // EndDialog was called since the last run began; a modal window stays
    // shown until control is back in its loop.
    bool ended() const { return ended_; }

protected:
    DialogWindow() = default;

    // A command: a button's click, OK (Enter) or Cancel (Esc, close box).
    virtual void window_command(int id) = 0;
    // An item appended to the system menu.
    virtual void window_sys_command(unsigned command) = 0;
    virtual void window_paint(PaintContext& context) = 0;
    // The client area's new size in pixels.
    virtual void window_size(int width, int height) = 0;
    // The window and its controls exist: the dialog initialises itself; true
    // lets the focus go to the first enabled tab stop.
    virtual bool window_init() = 0;
    // The user's session is ending: a request to close.
    virtual void window_session_end() = 0;
    // A list's drop-down is about to open; the user has chosen an entry of a
    // list, which its edit field now shows instead of `before`.
    virtual void window_list_opening(int id) = 0;
    virtual void window_list_chosen(int id, const std::string& before) = 0;

    // Destroys the window, if any, reporting nothing more from it.
    void destroy_window();

    // What a control shows other than the system's look: its colours (a
    // brush for its background) and a font of its own. The window owns the
    // brush and the font and deletes them with itself.
    struct ItemLook {
        unsigned long background = 0;  // COLORREF
        unsigned long text = 0;
        HBRUSH__* brush = nullptr;
        HFONT__* font = nullptr;
    };
    std::map<int, ItemLook> looks_;

    HWND__* hwnd_ = nullptr;
    int result_ = 2;      // IDCANCEL until a run ends otherwise
    bool ended_ = false;  // EndDialog was called since the last DoModal began
    bool modal_ = false;  // inside DoModal's loop
    bool session_end_blocked_ = false;  // BlockSessionEnd() holds the session
    // The frame as built: a resizable window is kept at least this size.
    int smallest_width_ = 0;
    int smallest_height_ = 0;

private:
    friend struct DialogProcedure;

    // A list's notices (list_notices_win32.cpp): its drop-down about to open,
    // and an entry chosen, told once the control shows it in its field. True
    // when `message` was one of them.
    bool list_message(unsigned message, std::uintptr_t wparam, std::intptr_t lparam);
    struct ListChoice {
        std::string before;   // the field's text as the choice began
        bool posted = false;  // the choice is on its way to the dialog
    };
    std::map<int, ListChoice> choices_;
};

}  // namespace tovan::kit
