// The window's side of a dialog with the Qt backend: the QDialog that a
// DialogWindow holds, the dialog keyboard, the system menu and painting.
#include "ui/kit/qt/dialog_widget.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>

#include "res/texts.h"
#include "ui/kit/dialog.h"
#include "ui/kit/qt/dialog_accessible.h"
#include "ui/kit/qt/icons.h"
#include "ui/kit/qt/native_system_menu.h"

namespace tovan::kit {

namespace {

// Lends a dialog a painter for one paint event. The painter is active from construction to
// destruction, so a context must not outlive the paintEvent() that made it.
class QtPaintContext : public PaintContext {
public:
    explicit QtPaintContext(QWidget& window) : painter_(&window) {}
    void DrawIcon(int x, int y, int icon_id) override
    {
        painter_.drawPixmap(x, y, load_icon(icon_id).pixmap(kIconPixels, kIconPixels));
    }

private:
    QPainter painter_;
};

}  // namespace

// The derived dialog is not constructed yet, so the widget may only store the reference here and
// must not call the window's virtual functions. The owner's widget becomes the Qt parent.
DialogWindow::DialogWindow(const DialogWindow* owner)
    : widget_(std::make_unique<DialogWidget>(*this, owner ? owner->widget() : nullptr))
{
}

// Defined here because unique_ptr needs the complete DialogWidget to delete it.
DialogWindow::~DialogWindow() = default;

QWidget* DialogWindow::widget() const { return widget_.get(); }

int DialogWindow::result() const { return widget_->result(); }

QWidget* DialogWindow::GetDlgItem(int id) const
{
    const auto it = items_.find(id);
    return it == items_.end() ? nullptr : it->second;
}

DialogWidget::DialogWidget(DialogWindow& window, QWidget* owner) : QDialog(owner), window_(window)
{
    install_dialog_accessible();
}

// Detaching has to happen in this body: the QWidget destructor that runs after it deletes whatever
// children are left, and the DialogWindow of each owned dialog would then delete its widget a
// second time.
DialogWidget::~DialogWidget()
{
    // A window this one owns is its own DialogWindow's to delete, not the
    // toolkit's with its parent: it stays, hidden and ownerless, until then.
    for (DialogWidget* owned : findChildren<DialogWidget*>(Qt::FindDirectChildrenOnly))
        owned->setParent(nullptr, owned->windowFlags());
}

// QDialog::reject() is not called, so this neither hides the dialog nor sets its result; that is
// left to the window's handling of IDCANCEL.
void DialogWidget::reject() { window_.window_command(IDCANCEL); }

void DialogWidget::keyPressEvent(QKeyEvent* event)
{
    // Enter on the number pad arrives with KeypadModifier; unless it is masked out, the key would
    // count as modified and go to QDialog below.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Space && modifiers == Qt::AltModifier) {
        show_system_menu(mapToGlobal(QPoint(0, 0)));
        return;
    }
    if (modifiers != Qt::NoModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        window_.window_command(IDCANCEL);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The focused push button, else the default push button, else the OK
        // command.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isEnabled()) {
            button->click();
            return;
        }
        // A number without a control gives null, and so does a control that is no push button;
        // both fall through to IDOK.
        if (auto* button = qobject_cast<QPushButton*>(window_.GetDlgItem(default_button_));
            button && button->isEnabled()) {
            button->click();
            return;
        }
        window_.window_command(IDOK);
        return;
    }
    QDialog::keyPressEvent(event);
}

void DialogWidget::contextMenuEvent(QContextMenuEvent* event) { show_system_menu(event->globalPos()); }

void DialogWidget::paintEvent(QPaintEvent* event)
{
    // The base class paints first, so that the dialog's icons end up on top.
    QDialog::paintEvent(event);
    QtPaintContext context(*this);
    window_.window_paint(context);
}

void DialogWidget::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    window_.window_size(width(), height());
}

bool DialogWidget::nativeEvent(const QByteArray& event_type, void* message, qintptr* result)
{
    // Zero means the message is not from an appended item, and Qt handles it as usual. Otherwise
    // returning true keeps Qt from processing it further.
    if (const unsigned command = native_menu_command(event_type, message); command) {
        window_.window_sys_command(command);
        *result = 0;
        return true;
    }
    return QDialog::nativeEvent(event_type, message, result);
}

bool DialogWidget::has_system_menu() const { return windowFlags() & Qt::WindowSystemMenuHint; }

void DialogWidget::append_system_menu_item(unsigned command, const char* text)
{
    if (!has_system_menu())
        return;
    if (append_native_menu_item(*this, command, text)) {
        native_menu_ = true;
        return;
    }
    // Not null here, as the check above has ruled out a window without a system menu.
    QMenu* menu = stand_in_menu();
    if (!text)
        menu->addSeparator();
    else
        menu->addAction(QString::fromUtf8(text), this, [this, command] { window_.window_sys_command(command); });
}

QMenu* DialogWidget::stand_in_menu()
{
    if (!has_system_menu())
        return nullptr;
    // The close item is added on creation, so it stands above everything appended later.
    if (!system_menu_) {
        system_menu_ = new QMenu(this);
        system_menu_->addAction(QString::fromUtf8(text::kSysMenuClose), this,
                                [this] { window_.window_sys_command(kScClose); });
    }
    return system_menu_;
}

void DialogWidget::show_system_menu(const QPoint& at)
{
    if (native_menu_)
        return;  // the platform opens its own
    // Without a system menu this is null, and Alt+Space or a right click opens nothing.
    if (QMenu* menu = stand_in_menu())
        menu->popup(at);
}

}  // namespace tovan::kit
