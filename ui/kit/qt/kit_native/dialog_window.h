// The window behind every dialog with the Qt backend. It holds a QDialog of
// its own (ui/kit/qt/dialog_widget.h), made with it and deleted with it, with
// the template's controls by number; the QDialog reports commands, system
// commands and painting to it through the window_* calls. The header names
// the toolkit's types only as declared classes, so that the dialogs built on
// it are no toolkit objects and see none of the toolkit's interface.
#pragma once
#include <map>
#include <memory>
#include <string>

class QWidget;

namespace tovan::kit {

class PaintContext;
class DialogWidget;

class DialogWindow {
public:
    virtual ~DialogWindow();
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;

    // The window's top-level widget, for the backend and for tests that
    // drive it; it lives exactly as long as this object.
    QWidget* widget() const;
    // The control numbered `id`, or null: for the backend and for tests that
    // drive the widgets.
    QWidget* GetDlgItem(int id) const;
    // How the last run ended: IDOK, IDCANCEL or what EndDialog was given (0
    // before any).
    int result() const;

protected:
    // The window's widget is made at once, hidden, owned by `owner`'s.
    explicit DialogWindow(const DialogWindow* owner);

    // A command: a button's click, OK (Enter) or Cancel (Esc, close box).
    virtual void window_command(int id) = 0;
    // An item of the system menu.
    virtual void window_sys_command(unsigned command) = 0;
    virtual void window_paint(PaintContext& context) = 0;
    // The client area's new size in pixels.
    virtual void window_size(int width, int height) = 0;
    // The window and its controls exist: the dialog initialises itself.
    virtual bool window_init() = 0;
    // The user's session is ending: a request to close.
    virtual void window_session_end() = 0;
    // A list's drop-down is about to open; the user has chosen an entry of a
    // list, which its edit field now shows instead of `before`.
    virtual void window_list_opening(int id) = 0;
    virtual void window_list_chosen(int id, const std::string& before) = 0;

    std::unique_ptr<DialogWidget> widget_;
    std::map<int, QWidget*> items_;  // children of widget_
    bool built_ = false;
    bool ended_ = false;  // EndDialog was called since the last DoModal began

private:
    friend class DialogWidget;
};

}  // namespace tovan::kit
