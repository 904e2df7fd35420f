// The dialog kit's test driver: what a person does with the program's
// windows and what they see there, through one interface for every backend
// (test_driver_qt.cpp, test_driver_win32.cpp). Controls are addressed by the
// numbers the dialog templates give them; message boxes and the file dialog
// are answered as they are shown. For tests only: the program never links it.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace tovan::kit {
class Dialog;
}

namespace tovan::kit::testing {

// One of the program's windows: a kit dialog, a message box or the file
// dialog; null when none.
class Window {
public:
    Window() = default;
    explicit Window(void* native) : native_(native) {}
    void* native() const { return native_; }
    explicit operator bool() const { return native_ != nullptr; }
    bool operator==(const Window&) const = default;

private:
    void* native_ = nullptr;
};

Window window_of(const Dialog& dialog);
// The kit dialog behind a window, or null for the system's boxes.
Dialog* dialog_of(Window window);

enum class Kind { kit_dialog, message_box, file_dialog };
Kind kind_of(Window window);

// Each modal window once shown goes to `handler` instead of waiting for a
// person; what the handler leaves open is cancelled. Null ends it.
void set_modal_handler(std::function<void(Window)> handler);

// Controls by number. Pressing a button runs its command before returning.
void press(Window window, int id);
// Replaces the text of an edit box or a list's edit field.
void type(Window window, int id, const std::string& text);
std::string text(Window window, int id);
bool enabled(Window window, int id);
std::vector<std::string> list_entries(Window window, int id);
// Opens a list's drop-down as its key (F4) does; the window hears of it first.
void open_list(Window window, int id);
// Chooses a list's entry as a person does: opens the drop-down unless open,
// points at the entry and presses Enter; handled before returning.
void select_entry(Window window, int id, int index);
void focus(Window window, int id);
bool has_focus(Window window, int id);

// A key pressed where the window's focus is, handled before returning.
enum class Key { enter, escape };
void key(Window window, Key key);
// The close box.
void close(Window window);
// Cancel, as the window's own Cancel button or the close box does.
void cancel(Window window);
// The user logs off or shuts down, as Windows asks a window: whether it lets
// the session end now. Then the session ends whatever the answer (a forced
// shutdown): returns once the window has let it go. Only Windows asks a
// window so (test::kSessionEndAsksTheWindow); elsewhere nothing is asked.
bool query_end_session(Window window);
void end_session(Window window);

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};
// The outer frame, in screen coordinates.
Rect window_rect(Window window);
std::string caption(Window window);
bool visible(Window window);
// A modal window has been ended by what was done to it: it goes once control
// is back in its loop (at once with Qt, with Win32 when the loop sees it).
bool ended(Window window);
Window owner(Window window);
// A window of this program with this caption, shown or hidden, or null.
Window find_window(const std::string& caption);

// A message box as shown: its text, caption, icon, buttons and default
// button (by number: IDOK, IDYES, IDNO).
enum class Icon { none, warning, question, other };
struct Box {
    std::string text;
    std::string caption;
    Icon icon = Icon::none;
    std::vector<int> buttons;
    int default_button = 0;
};
Box read_box(Window box);
// Presses the box's OK button.
void accept_box(Window box);
// Presses the box's button numbered `button`.
void answer_box(Window box, int button);

// The file dialog: the folder it shows, its file types as listed, and a
// name typed and confirmed (a folder and a name, or a name in the folder shown).
std::string file_dialog_folder(Window dialog);
std::vector<std::string> file_dialog_types(Window dialog);
// The texts of its open and cancel buttons, in that order.
std::vector<std::string> file_dialog_buttons(Window dialog);
void choose_file(Window dialog, const std::string& name);

// A progress bar's upper bound and position.
int progress_upper(Window window, int id);
int progress_position(Window window, int id);
// The control is shown (when its window is).
bool item_shown(Window window, int id);

// The texts of the window's system menu (the platform's own, or the kit's
// stand-in), a separator as "".
std::vector<std::string> system_menu(Window window);

// The window as the screen shows it, frame included, written as a PNG file
// (path in UTF-8). 0 or -1.
[[nodiscard]] int save_picture(Window window, const std::string& path);
// The backend's name for pictures: "qt" or "windows".
const char* backend_name();

// Handles the events waiting now (and, once, one that comes within the wait
// for a posted request such as a close signal).
void handle_events();

// The platform's signals that ask a program to end, in a test's order (the
// first is the one a session sends).
std::vector<int> close_signals();
// Sends one to this process and returns once it has reached the window's
// queue. 0, or -1 when it could not be sent.
[[nodiscard]] int raise_close_signal(int number);

}  // namespace tovan::kit::testing
