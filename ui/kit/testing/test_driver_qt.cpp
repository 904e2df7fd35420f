// The test driver with the Qt backend: a window is a top-level widget (a kit
// dialog's own QDialog with its controls by number, a QMessageBox or a
// QFileDialog), and input goes through QTest as the window system would
// deliver it.
#include "ui/kit/testing/test_driver.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QProgressBar>
#include <QTest>
#include <csignal>

#include "ui/kit/dialog.h"
#include "ui/kit/qt/dialog_widget.h"
#include "ui/kit/qt/modal_qt.h"
#include "ui/kit/testing/window_picture_qt.h"

namespace tovan::kit::testing {

namespace {

// Unchecked: the pointer must have gone in as a widget's. Null stays null.
QWidget* widget(Window window) { return static_cast<QWidget*>(window.native()); }

QWidget* item(Window window, int id)
{
    // Null for anything but a kit dialog: the functions that take a control's number then do
    // nothing or return their value for a missing control.
    const Dialog* dialog = dialog_of(window);
    return dialog ? dialog->GetDlgItem(id) : nullptr;
}

std::string str(const QString& text) { return text.toStdString(); }

}  // namespace

Window window_of(const Dialog& dialog) { return Window(dialog.widget()); }

Dialog* dialog_of(Window window)
{
    // A null widget casts to null, so an empty Window is answered with null too.
    const auto* shown = dynamic_cast<const DialogWidget*>(widget(window));
    return shown ? dynamic_cast<Dialog*>(&shown->dialog_window()) : nullptr;
}

Kind kind_of(Window window)
{
    if (qobject_cast<QMessageBox*>(widget(window)))
        return Kind::message_box;
    if (qobject_cast<QFileDialog*>(widget(window)))
        return Kind::file_dialog;
    // Whatever is neither box counts as a kit dialog, an empty Window included.
    return Kind::kit_dialog;
}

void set_modal_handler(std::function<void(Window)> handler)
{
    // An empty handler is not wrapped: the lambda would count as a hook that is set, and calling
    // it would throw std::bad_function_call.
    if (!handler) {
        set_modal_hook(nullptr);
        return;
    }
    set_modal_hook([handler = std::move(handler)](QDialog& dialog) { handler(Window(&dialog)); });
}

void press(Window window, int id)
{
    if (QWidget* button = item(window, id))
        QTest::mouseClick(button, Qt::LeftButton);
}

void type(Window window, int id, const std::string& text)
{
    QWidget* control = item(window, id);
    // The text is replaced in one step, not key by key, so the edit field emits textChanged but
    // not textEdited. A list without an edit field stays as it is.
    if (auto* list = qobject_cast<QComboBox*>(control))
        list->setEditText(QString::fromStdString(text));
    else if (auto* box = qobject_cast<QLineEdit*>(control))
        box->setText(QString::fromStdString(text));
}

std::string text(Window window, int id)
{
    const QWidget* control = item(window, id);
    if (const auto* list = qobject_cast<const QComboBox*>(control))
        return str(list->currentText());
    if (const auto* box = qobject_cast<const QLineEdit*>(control))
        return str(box->text());
    // The text as set, with the ampersand that marks its shortcut key.
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return str(button->text());
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return str(label->text());
    return {};
}

bool enabled(Window window, int id)
{
    const QWidget* control = item(window, id);
    // isEnabled() is also false when a parent widget is disabled.
    return control && control->isEnabled();
}

std::vector<std::string> list_entries(Window window, int id)
{
    std::vector<std::string> entries;
    if (const auto* list = qobject_cast<QComboBox*>(item(window, id))) {
        for (int i = 0; i < list->count(); ++i)
            entries.push_back(str(list->itemText(i)));
    }
    return entries;
}

void open_list(Window window, int id)
{
    if (QWidget* list = qobject_cast<QComboBox*>(item(window, id)))
        QTest::keyClick(list, Qt::Key_F4);
}

void select_entry(Window window, int id, int index)
{
    auto* list = qobject_cast<QComboBox*>(item(window, id));
    if (!list)
        return;
    if (!list->view()->isVisible())
        open_list(window, id);
    // This only marks the entry in the open drop-down; the Enter that follows makes it the list's
    // choice. Hence the drop-down must be open first.
    list->view()->setCurrentIndex(list->model()->index(index, 0));
    QTest::keyClick(list->view(), Qt::Key_Return);
    handle_events();
}

void focus(Window window, int id)
{
    if (QWidget* control = item(window, id))
        control->setFocus();
}

bool has_focus(Window window, int id)
{
    const QWidget* control = item(window, id);
    // The window's own record of its focus, which holds even while the window is not the active
    // one; a test thus needs no real keyboard focus.
    return control && widget(window)->focusWidget() == control;
}

void key(Window window, Key key)
{
    // With no focused child the key goes to the window itself.
    QWidget* target = widget(window)->focusWidget();
    QTest::keyClick(target ? target : widget(window), key == Key::enter ? Qt::Key_Return : Qt::Key_Escape);
}

void close(Window window) { widget(window)->close(); }

// The desktop's session manager asks the application, not a kit window.
bool query_end_session(Window) { return true; }

void end_session(Window) {}

void cancel(Window window)
{
    // All three kinds of window are QDialogs, and reject() is virtual, so each one's own way of
    // cancelling runs.
    if (auto* dialog = qobject_cast<QDialog*>(widget(window)))
        dialog->reject();
}

Rect window_rect(Window window)
{
    // Until a window manager has framed the window this is the inner rectangle.
    const QRect frame = widget(window)->frameGeometry();
    return {frame.x(), frame.y(), frame.width(), frame.height()};
}

std::string caption(Window window) { return str(widget(window)->windowTitle()); }

bool visible(Window window) { return widget(window)->isVisible(); }

// QDialog hides itself when it is done, so hidden means ended; a window not shown yet counts as
// ended too.
bool ended(Window window) { return !widget(window)->isVisible(); }

Window owner(Window window) { return Window(widget(window)->parentWidget()); }

Window find_window(const std::string& caption)
{
    // Hidden widgets are listed as well. With several of the same caption the first one listed is
    // returned.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (str(w->windowTitle()) == caption)
            return Window(w);
    }
    return {};
}

namespace {

int box_button_id(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    // Also for NoButton, which QMessageBox gives for a button that is not a standard one.
    default:
        return 0;
    }
}

}  // namespace

Box read_box(Window window)
{
    const auto* box = qobject_cast<QMessageBox*>(widget(window));
    if (!box)
        return {};
    // Icon::other stands unless one of the tests below fits, as for an information or error icon.
    Box read{str(box->text()), str(box->windowTitle()), Icon::other, {}, 0};
    if (box->icon() == QMessageBox::NoIcon)
        read.icon = Icon::none;
    else if (box->icon() == QMessageBox::Warning)
        read.icon = Icon::warning;
    else if (box->icon() == QMessageBox::Question)
        read.icon = Icon::question;
    for (QAbstractButton* button : box->buttons())
        read.buttons.push_back(box_button_id(box->standardButton(button)));
    // Null when no default button was set; the number then stays 0.
    if (QPushButton* button = box->defaultButton())
        read.default_button = box_button_id(box->standardButton(button));
    return read;
}

void accept_box(Window window) { answer_box(window, IDOK); }

void answer_box(Window window, int button)
{
    auto* box = qobject_cast<QMessageBox*>(widget(window));
    // Any number but IDYES and IDNO means OK. A button the box does not have is not pressed.
    const QMessageBox::StandardButton which = button == IDYES  ? QMessageBox::Yes
                                              : button == IDNO ? QMessageBox::No
                                                               : QMessageBox::Ok;
    if (box && box->button(which))
        QTest::mouseClick(box->button(which), Qt::LeftButton);
}

std::string file_dialog_folder(Window window)
{
    const auto* dialog = qobject_cast<QFileDialog*>(widget(window));
    return dialog ? str(dialog->directory().absolutePath()) : std::string();
}

std::vector<std::string> file_dialog_types(Window window)
{
    std::vector<std::string> types;
    if (const auto* dialog = qobject_cast<QFileDialog*>(widget(window))) {
        for (const QString& filter : dialog->nameFilters())
            types.push_back(str(filter));
    }
    return types;
}

std::vector<std::string> file_dialog_buttons(Window window)
{
    std::vector<std::string> texts;
    if (const auto* box = widget(window)->findChild<QDialogButtonBox*>()) {
        // The roles form the outer loop so that accept comes before reject in whatever order the
        // box lists its buttons.
        for (const QDialogButtonBox::ButtonRole role : {QDialogButtonBox::AcceptRole, QDialogButtonBox::RejectRole}) {
            for (QAbstractButton* button : box->buttons()) {
                if (box->buttonRole(button) == role)
                    texts.push_back(str(button->text()));
            }
        }
    }
    return texts;
}

void choose_file(Window window, const std::string& name)
{
    if (auto* dialog = qobject_cast<QFileDialog*>(widget(window))) {
        dialog->selectFile(QString::fromStdString(name));
        // accept() is protected in QFileDialog and public in QDialog, hence the cast.
        static_cast<QDialog*>(dialog)->accept();  // the file dialog's own accept, through QDialog
    }
}

int progress_upper(Window window, int id)
{
    const auto* bar = qobject_cast<QProgressBar*>(item(window, id));
    return bar ? bar->maximum() : -1;
}

int progress_position(Window window, int id)
{
    const auto* bar = qobject_cast<QProgressBar*>(item(window, id));
    // -1 for a missing bar, but also for a bar from 0 that has had no value set yet.
    return bar ? bar->value() : -1;
}

bool item_shown(Window window, int id)
{
    const QWidget* control = item(window, id);
    // isHidden() rather than isVisible(): a control of a window not shown yet is not visible,
    // though it is not hidden either.
    return control && !control->isHidden();
}

std::vector<std::string> system_menu(Window window)
{
    // The kit's stand-in opens on Alt+Space; it is read and closed again.
    QTest::keyClick(widget(window), Qt::Key_Space, Qt::AltModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return {};
    std::vector<std::string> items;
    for (const QAction* action : menu->actions())
        items.push_back(action->isSeparator() ? std::string() : str(action->text()));
    // Left open, the popup would still be the active one for whatever the test does next.
    menu->close();
    return items;
}

int save_picture(Window window, const std::string& path)
{
    // Repaints and layout changes still waiting are done first, or the picture would show the
    // window before them.
    QCoreApplication::processEvents();
    return window_picture(*widget(window)).save(QString::fromStdString(path), "PNG") ? 0 : -1;
}

const char* backend_name() { return "qt"; }

void handle_events() { QCoreApplication::processEvents(); }

// SIGINT is what Ctrl+C sends, SIGHUP what a closed terminal does.
std::vector<int> close_signals() { return {SIGTERM, SIGINT, SIGHUP}; }

// The stop source's handler makes its descriptor readable at once: the
// request is waiting.
int raise_close_signal(int number) { return ::raise(number) == 0 ? 0 : -1; }

}  // namespace tovan::kit::testing
