// The dialog's window with the Qt backend: widgets made from the template,
// the dialog keyboard, the system menu and the window's geometry.
#include "ui/kit/dialog.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

#include "res/texts.h"
#include "ui/kit/modal.h"
#include "ui/kit/qt/icons.h"
#include "ui/kit/qt/modal_qt.h"
#include "ui/kit/qt/native_system_menu.h"
#include "ui/kit/qt/progress_bar_qt.h"
#include "ui/kit/qt/window_frame.h"

namespace tovan::kit {

namespace {

QString qs(const char* text) { return QString::fromUtf8(text); }
QString qs(const std::string& text) { return QString::fromStdString(text); }

Dialog* owner_for(const res::DialogTemplate& dialog_template, Dialog* owner)
{
    // An application window stands on its own.
    if (dialog_template.style & res::kAppWindow)
        return nullptr;
    return owner ? owner : main_window();
}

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

// Builds the control of one template entry.
QWidget* make_control(DialogWindow& window, const res::ControlTemplate& control, const DialogMetrics& metrics,
                      const std::function<void(int)>& on_click)
{
    const QRect place = metrics.to_pixels(control.x, control.y, control.cx, control.cy);
    const Qt::FocusPolicy focus = (control.style & res::kTabStop) ? Qt::StrongFocus : Qt::ClickFocus;
    QWidget* widget = nullptr;
    switch (control.kind) {
    case res::ControlKind::PushButton:
    case res::ControlKind::DefPushButton: {
        auto* button = new QPushButton(qs(control.text), &window);
        button->setAutoDefault(false);
        button->setDefault(control.kind == res::ControlKind::DefPushButton);
        const int id = control.id;
        QObject::connect(button, &QPushButton::clicked, &window, [on_click, id] { on_click(id); });
        widget = button;
        break;
    }
    case res::ControlKind::Edit: {
        auto* edit = new QLineEdit(qs(control.text), &window);
        edit->setReadOnly(control.style & res::kReadOnly);
        widget = edit;
        break;
    }
    case res::ControlKind::StaticLeft:
    case res::ControlKind::StaticCentre: {
        // A label without a buddy never takes "&" as a mnemonic marker.
        auto* label = new QLabel(qs(control.text), &window);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignTop | (control.kind == res::ControlKind::StaticCentre
                                                ? Qt::AlignHCenter
                                                : Qt::AlignLeft));
        widget = label;
        break;
    }
    case res::ControlKind::Icon: {
        // An icon control takes the icon's own size.
        auto* label = new QLabel(&window);
        label->setPixmap(load_icon(control.image).pixmap(kIconPixels, kIconPixels));
        label->setGeometry(place.x(), place.y(), kIconPixels, kIconPixels);
        return label;
    }
    case res::ControlKind::ComboDropDown: {
        // The template's height includes the drop-down list.
        // What is typed stays as typed: no completion from the list's
        // entries, in any case.
        auto* combo = new QComboBox(&window);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setCompleter(nullptr);
        combo->setFocusPolicy(focus);
        const int field = combo->sizeHint().height();
        combo->setGeometry(place.x(), place.y(), place.width(), field);
        combo->setMaxVisibleItems(std::max(1, (place.height() - field) / std::max(1, metrics.height)));
        return combo;
    }
    case res::ControlKind::ProgressBar:
        widget = make_progress_bar(&window);
        break;
    }
    widget->setFocusPolicy(focus);
    widget->setGeometry(place);
    return widget;
}

}  // namespace

Dialog::Dialog(const res::DialogTemplate& dialog_template, Dialog* owner)
    : DialogWindow(owner_for(dialog_template, owner)),
      template_(dialog_template),
      owner_(owner_for(dialog_template, owner))
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if (template_.style & res::kCaption)
        flags |= Qt::WindowTitleHint;
    if (template_.style & res::kSysMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    has_system_menu_ = template_.style & res::kSysMenu;
    setWindowFlags(flags);
    setWindowTitle(qs(template_.caption));
    const QFont font = dialog_font(template_.font, template_.point_size);
    setFont(font);
    metrics_ = metrics_of(font);
}

Dialog::~Dialog() = default;

int Dialog::DoModal()
{
    // A dialog ended while it initialised (from a box it showed there, say)
    // does not run at all.
    ended_ = false;
    Create();
    if (ended_)
        return result();
    place_over_owner();
    return run_modal(*this);
}

void Dialog::Create()
{
    if (!built_) {
        built_ = true;
        setFixedSize(metrics_.to_pixels(0, 0, template_.cx, template_.cy).size());
        for (const auto& control : template_.controls) {
            QWidget* widget = make_control(*this, control, metrics_, [this](int id) { window_command(id); });
            if (control.style & res::kDisabled)
                widget->setEnabled(false);
            if (control.id != res::kNoId)
                items_[control.id] = widget;
            if (control.kind == res::ControlKind::DefPushButton)
                default_button_ = control.id;
        }
    }
    if (window_init()) {
        for (const auto& control : template_.controls) {
            QWidget* item = GetDlgItem(control.id);
            if ((control.style & res::kTabStop) && item && item->isEnabled()) {
                item->setFocus();
                break;
            }
        }
    }
}

void Dialog::ShowWindow(bool show) { setVisible(show); }

bool Dialog::IsWindowVisible() const { return isVisible(); }

bool Dialog::IsIconic() const { return isMinimized(); }

void Dialog::BringWindowToTop()
{
    raise();
    activateWindow();
}

void Dialog::MoveWindow(Point frame_origin) { place_frame(*this, QPoint(frame_origin.x, frame_origin.y)); }

Point Dialog::GetWindowOrigin() const
{
    const QPoint corner = frameGeometry().topLeft();
    return {corner.x(), corner.y()};
}

Size Dialog::GetWindowSize() const
{
    const QSize frame = frame_size(*this, owner_);
    return {frame.width(), frame.height()};
}

Point Dialog::ClientToScreen(Point client) const
{
    const QPoint at = mapToGlobal(QPoint(client.x, client.y));
    return {at.x(), at.y()};
}

void Dialog::SetIcon(int icon_id) { setWindowIcon(load_icon(icon_id)); }

bool Dialog::HasItem(int id) const { return GetDlgItem(id) != nullptr; }

void Dialog::EnableItem(int id, bool enable)
{
    if (QWidget* item = GetDlgItem(id))
        item->setEnabled(enable);
}

bool Dialog::IsItemEnabled(int id) const
{
    const QWidget* item = GetDlgItem(id);
    return item && item->isEnabled();
}

std::string Dialog::GetItemText(int id) const
{
    const QWidget* item = GetDlgItem(id);
    if (const auto* edit = qobject_cast<const QLineEdit*>(item))
        return edit->text().toStdString();
    if (const auto* combo = qobject_cast<const QComboBox*>(item))
        return combo->currentText().toStdString();
    if (const auto* button = qobject_cast<const QPushButton*>(item))
        return button->text().toStdString();
    if (const auto* label = qobject_cast<const QLabel*>(item))
        return label->text().toStdString();
    return {};
}

void Dialog::SetItemText(int id, const std::string& text)
{
    QWidget* item = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(item))
        edit->setText(qs(text));
    else if (auto* combo = qobject_cast<QComboBox*>(item))
        combo->setEditText(qs(text));
    else if (auto* button = qobject_cast<QPushButton*>(item))
        button->setText(qs(text));
    else if (auto* label = qobject_cast<QLabel*>(item))
        label->setText(qs(text));
}

void Dialog::AddListEntry(int id, const std::string& text)
{
    if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(id)))
        combo->addItem(qs(text));
}

int Dialog::ListEntryCount(int id) const
{
    const auto* combo = qobject_cast<const QComboBox*>(GetDlgItem(id));
    return combo ? combo->count() : 0;
}

std::string Dialog::ListEntry(int id, int index) const
{
    const auto* combo = qobject_cast<const QComboBox*>(GetDlgItem(id));
    return combo ? combo->itemText(index).toStdString() : std::string();
}

void Dialog::SelectListEntry(int id, int index)
{
    if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(id)))
        combo->setCurrentIndex(index);
}

void Dialog::SetItemProgress(int id, int lower, int upper, int position)
{
    if (auto* bar = qobject_cast<QProgressBar*>(GetDlgItem(id))) {
        bar->setRange(lower, upper);
        bar->setValue(position);
    }
}

void Dialog::EndDialog(int result)
{
    ended_ = true;
    done(result);
}

void Dialog::AppendMenu(unsigned command, const char* text)
{
    if (!has_system_menu_)
        return;
    if (append_native_menu_item(*this, command, text)) {
        native_menu_ = true;
        return;
    }
    QMenu* menu = stand_in_menu();
    if (!text)
        menu->addSeparator();
    else
        menu->addAction(qs(text), this, [this, command] { window_sys_command(command); });
}

// The window's side.

QWidget* DialogWindow::GetDlgItem(int id) const
{
    const auto it = items_.find(id);
    return it == items_.end() ? nullptr : it->second;
}

void DialogWindow::reject() { window_command(IDCANCEL); }

void DialogWindow::keyPressEvent(QKeyEvent* event)
{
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
        window_command(IDCANCEL);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The focused push button, else the default push button, else the OK
        // command.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isEnabled()) {
            button->click();
            return;
        }
        if (auto* button = qobject_cast<QPushButton*>(GetDlgItem(default_button_)); button && button->isEnabled()) {
            button->click();
            return;
        }
        window_command(IDOK);
        return;
    }
    QDialog::keyPressEvent(event);
}

void DialogWindow::contextMenuEvent(QContextMenuEvent* event) { show_system_menu(event->globalPos()); }

void DialogWindow::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QtPaintContext context(*this);
    window_paint(context);
}

QMenu* DialogWindow::stand_in_menu()
{
    if (!has_system_menu_)
        return nullptr;
    if (!system_menu_) {
        system_menu_ = new QMenu(this);
        system_menu_->addAction(qs(text::kSysMenuClose), this, [this] { window_sys_command(kScClose); });
    }
    return system_menu_;
}

void DialogWindow::show_system_menu(const QPoint& at)
{
    if (native_menu_)
        return;  // the platform opens its own
    if (QMenu* menu = stand_in_menu())
        menu->popup(at);
}

bool DialogWindow::nativeEvent(const QByteArray& event_type, void* message, qintptr* result)
{
    if (const unsigned command = native_menu_command(event_type, message)) {
        window_sys_command(command);
        *result = 0;
        return true;
    }
    return QDialog::nativeEvent(event_type, message, result);
}

}  // namespace tovan::kit
