// A dialog built from its template: controls addressed by number, placed in
// dialog units of the template's font, the OK and Cancel commands, the
// members-to-controls exchange, and a system menu. The dialogs of the program
// are written against this class only; the window behind it is the toolkit's
// (kit_native/dialog_window.h of the backend being built).
#pragma once
#include <string>

#include "kit_native/dialog_window.h"
#include "res/dialog_template.h"

namespace tovan::kit {

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
// The answers of a question box.
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
// System commands of the standard menu items.
inline constexpr unsigned kScClose = 0xF060;

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    int cx = 0;
    int cy = 0;
    bool operator==(const Size&) const = default;
};

// A rectangle in pixels: its top-left corner and its size.
struct Rect {
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    int right() const { return x + cx; }
    int bottom() const { return y + cy; }
    bool operator==(const Rect&) const = default;
};

// A colour by its red, green and blue parts.
struct Colour {
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
    bool operator==(const Colour&) const = default;
};

class Dialog;

// One run of the data exchange: towards the controls, or (save) back.
struct DataExchange {
    Dialog& dialog;
    bool save = false;
};

// What a dialog may draw over its own painting.
class PaintContext {
public:
    // The icon numbered `icon_id` at its standard size, top-left at x, y of
    // the client area.
    virtual void DrawIcon(int x, int y, int icon_id) = 0;

protected:
    ~PaintContext() = default;
};

// The standard icon size in pixels.
inline constexpr int kIconPixels = 32;

class Dialog : public DialogWindow {
public:
    // With no owner given, the main window owns the dialog; an application
    // window (kAppWindow) has none.
    Dialog(const res::DialogTemplate& dialog_template, Dialog* owner);
    ~Dialog() override;

    // Builds the window, initialises it and runs it modally: IDOK, IDCANCEL
    // or what EndDialog was given.
    int DoModal();
    // Builds the window and initialises it, hidden, to be used modelessly.
    void Create();

    void ShowWindow(bool show = true);
    bool IsWindowVisible() const;
    // Minimized.
    bool IsIconic() const;
    // Raises the window above its siblings and activates it.
    void BringWindowToTop();
    // The outer frame's top-left corner, in screen coordinates.
    void MoveWindow(Point frame_origin);
    Point GetWindowOrigin() const;
    // The outer frame's size.
    Size GetWindowSize() const;
    // A point of the client area in screen coordinates.
    Point ClientToScreen(Point client) const;
    Dialog* GetOwner() const { return owner_; }
    // The window's icon in its caption and the task list.
    void SetIcon(int icon_id);

    // Controls by number. A number the template lacks is ignored (false,
    // empty text).
    bool HasItem(int id) const;
    void EnableItem(int id, bool enable);
    bool IsItemEnabled(int id) const;
    // The text of a button, edit box, static text, or a list's edit field.
    std::string GetItemText(int id) const;
    void SetItemText(int id, const std::string& text);
    // A list's entries, in the order added; adding one leaves the edit field
    // as it is.
    void AddListEntry(int id, const std::string& text);
    int ListEntryCount(int id) const;
    std::string ListEntry(int id, int index) const;
    // Selects an entry, which also puts it into the edit field.
    void SelectListEntry(int id, int index);
    // Removes a list's entries; its edit field keeps its text.
    void ClearList(int id);
    // A progress bar's range and position, as its ProgressBar keeps them.
    void SetItemProgress(int id, int lower, int upper, int position);
    // Shows or hides a control.
    void ShowItem(int id, bool show);
    // Gives a control the keyboard focus (a push button taking it becomes the
    // default one), as before disabling the control that has it.
    void FocusItem(int id);
    // The background and text colour of a static text or a read-only edit box.
    void SetItemColours(int id, Colour background, Colour text);
    // The control's text in the dialog's face at `point_size`, bold or not.
    void SetItemFont(int id, int point_size, bool bold);
    // A control's place in the client area, in pixels; an empty one for a
    // number the template lacks. Moving it lays a window out at run time.
    Rect GetItemRect(int id) const;
    void MoveItem(int id, Rect place);
    // The client area's size in pixels.
    Size GetClientSize() const;
    // The room `text` takes in the dialog's face at `point_size`, wrapped at
    // word breaks within `width` pixels as a static text wraps it: wider than
    // `width` when a word does not fit.
    Size MeasureText(const std::string& text, int width, int point_size, bool bold) const;

    // Runs the data exchange: save false copies the members into the controls.
    void UpdateData(bool save);
    // Ends a modal run with `result`; hides a modeless window.
    void EndDialog(int result);

    const res::DialogTemplate& dialog_template() const { return template_; }

    // Appends an item to the system menu (the platform's own where a program
    // can add to it, else the kit's stand-in); its command reaches
    // OnSysCommand. A null text appends a separator.
    void AppendMenu(unsigned command, const char* text);

    // Work runs that must end before the user's session may (a transfer, a
    // station): on Windows a log-off or shutdown meanwhile is told `reason`
    // and waits until AllowSessionEnd(), or as long as the system lets it;
    // the window gets OnCloseSignal() at once. The Qt backend leaves the
    // session to the desktop.
    void BlockSessionEnd(const char* reason);
    void AllowSessionEnd();
    // A request from outside to close the window: a signal, a console event,
    // the session's end. Cancel's path unless the window says otherwise.
    virtual void OnCloseSignal() { OnCancel(); }

    // The OK and Cancel commands; Esc and the close box are Cancel.
    virtual void OnOK();
    virtual void OnCancel();
    // The system menu's commands; the close item runs the close box's path.
    virtual void OnSysCommand(unsigned command, long param);

protected:
    // Runs the exchange towards the controls; true lets the focus go to the
    // first enabled tab stop.
    virtual bool OnInitDialog();
    virtual void DoDataExchange(DataExchange&) {}
    // A click of a button other than OK and Cancel.
    virtual void OnCommand(int) {}
    // Drawn after the window's own painting.
    virtual void OnPaint(PaintContext&) {}
    // The client area has taken a new size (a resizable window).
    virtual void OnSize(Size) {}
    // A list's drop-down is about to open: its entries may be read again.
    virtual void OnListOpening(int) {}
    // The user has chosen an entry of a list (in its drop-down, or by the
    // arrow keys in its field), which the edit field now shows; `before` is
    // what the field held before the choice.
    virtual void OnListChosen(int, const std::string&) {}

private:
    // A modal run's window opens centred over its owner, on the owner's
    // screen (ui/kit/modal_placement.h); a hidden owner leaves it where the
    // window system puts it.
    void place_over_owner();

    // What the window reports, routed to the handlers above.
    void window_command(int id) final;
    void window_sys_command(unsigned command) final;
    void window_paint(PaintContext& context) final;
    void window_size(int width, int height) final;
    bool window_init() final;
    void window_session_end() final;
    void window_list_opening(int id) final;
    void window_list_chosen(int id, const std::string& before) final;

    const res::DialogTemplate& template_;
    Dialog* owner_;
};

// The exchange for one control: an edit box with a text, a list-with-edit-field
// with a text, a progress bar with the object that drives it.
void DDX_Text(DataExchange& dx, int id, std::string& value);
void DDX_CBString(DataExchange& dx, int id, std::string& value);
class ProgressBar;
void DDX_Control(DataExchange& dx, int id, ProgressBar& control);

}  // namespace tovan::kit
