#include "ui/kit/dialog.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <algorithm>

#include "res/texts.h"
#include "ui/kit/icons.h"
#include "ui/kit/modal.h"
#include "ui/kit/native_system_menu.h"
#include "ui/kit/progress_bar.h"

namespace tovan::kit {

namespace {

constexpr int kIconPixels = 32;

QString qs(const char* text) { return QString::fromUtf8(text); }

QWidget* owner_for(const res::DialogTemplate& dialog_template, QWidget* owner)
{
    // An application window stands on its own.
    if (dialog_template.style & res::kAppWindow)
        return nullptr;
    return owner ? owner : main_window();
}

}  // namespace

Dialog::Dialog(const res::DialogTemplate& dialog_template, QWidget* owner)
    : QDialog(owner_for(dialog_template, owner)), template_(dialog_template)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if (template_.style & res::kCaption)
        flags |= Qt::WindowTitleHint;
    if (template_.style & res::kSysMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    setWindowTitle(qs(template_.caption));
    const QFont font = dialog_font(template_.font, template_.point_size);
    setFont(font);
    metrics_ = metrics_of(font);
}

int Dialog::DoModal()
{
    // A dialog ended while it initialised (from a box it showed there, say)
    // does not run at all.
    ended_ = false;
    Create();
    if (ended_)
        return result();
    return run_modal(*this);
}

void Dialog::Create()
{
    build();
    if (OnInitDialog()) {
        for (const auto& control : template_.controls) {
            QWidget* item = GetDlgItem(control.id);
            if ((control.style & res::kTabStop) && item && item->isEnabled()) {
                item->setFocus();
                break;
            }
        }
    }
}

void Dialog::build()
{
    if (built_)
        return;
    built_ = true;
    setFixedSize(metrics_.to_pixels(0, 0, template_.cx, template_.cy).size());
    for (const auto& control : template_.controls) {
        QWidget* widget = make_control(control);
        if (control.style & res::kDisabled)
            widget->setEnabled(false);
        if (control.id != res::kNoId)
            items_[control.id] = widget;
    }
}

QWidget* Dialog::make_control(const res::ControlTemplate& control)
{
    const QRect place = metrics_.to_pixels(control.x, control.y, control.cx, control.cy);
    const Qt::FocusPolicy focus = (control.style & res::kTabStop) ? Qt::StrongFocus : Qt::ClickFocus;
    QWidget* widget = nullptr;
    switch (control.kind) {
    case res::ControlKind::PushButton:
    case res::ControlKind::DefPushButton: {
        auto* button = new QPushButton(qs(control.text), this);
        button->setAutoDefault(false);
        button->setDefault(control.kind == res::ControlKind::DefPushButton);
        const int id = control.id;
        connect(button, &QPushButton::clicked, this, [this, id] { command(id); });
        widget = button;
        break;
    }
    case res::ControlKind::Edit: {
        auto* edit = new QLineEdit(qs(control.text), this);
        edit->setReadOnly(control.style & res::kReadOnly);
        widget = edit;
        break;
    }
    case res::ControlKind::StaticLeft:
    case res::ControlKind::StaticCentre: {
        // A label without a buddy never takes "&" as a mnemonic marker.
        auto* label = new QLabel(qs(control.text), this);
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
        auto* label = new QLabel(this);
        label->setPixmap(load_icon(control.image).pixmap(kIconPixels, kIconPixels));
        label->setGeometry(place.x(), place.y(), kIconPixels, kIconPixels);
        return label;
    }
    case res::ControlKind::ComboDropDown: {
        // The template's height includes the drop-down list.
        // What is typed stays as typed: no completion from the list's
        // entries, in any case.
        auto* combo = new QComboBox(this);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setCompleter(nullptr);
        combo->setFocusPolicy(focus);
        const int field = combo->sizeHint().height();
        combo->setGeometry(place.x(), place.y(), place.width(), field);
        combo->setMaxVisibleItems(std::max(1, (place.height() - field) / std::max(1, metrics_.height)));
        return combo;
    }
    case res::ControlKind::ProgressBar: {
        widget = new ProgressBar(this);
        break;
    }
    }
    widget->setFocusPolicy(focus);
    widget->setGeometry(place);
    return widget;
}

QWidget* Dialog::GetDlgItem(int id) const
{
    const auto it = items_.find(id);
    return it == items_.end() ? nullptr : it->second;
}

void Dialog::EnableItem(int id, bool enable)
{
    if (QWidget* item = GetDlgItem(id))
        item->setEnabled(enable);
}

void Dialog::UpdateData(bool save)
{
    DataExchange dx{*this, save};
    DoDataExchange(dx);
}

void Dialog::EndDialog(int result)
{
    ended_ = true;
    done(result);
}

bool Dialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void Dialog::OnOK()
{
    UpdateData(true);
    EndDialog(IDOK);
}

void Dialog::OnCancel() { EndDialog(IDCANCEL); }

void Dialog::OnSysCommand(unsigned command, long)
{
    if ((command & 0xFFF0) == kScClose)
        close();
}

void Dialog::command(int id)
{
    if (id == IDOK)
        OnOK();
    else if (id == IDCANCEL)
        OnCancel();
    else
        OnCommand(id);
}

void Dialog::reject() { OnCancel(); }

void Dialog::keyPressEvent(QKeyEvent* event)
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
        OnCancel();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The focused push button, else the default push button, else the OK
        // command.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isEnabled()) {
            button->click();
            return;
        }
        for (const auto& control : template_.controls) {
            QWidget* item = GetDlgItem(control.id);
            if (control.kind == res::ControlKind::DefPushButton && item && item->isEnabled()) {
                static_cast<QPushButton*>(item)->click();
                return;
            }
        }
        command(IDOK);
        return;
    }
    QDialog::keyPressEvent(event);
}

void Dialog::contextMenuEvent(QContextMenuEvent* event)
{
    if (template_.style & res::kSysMenu)
        show_system_menu(event->globalPos());
}

QMenu* Dialog::GetSystemMenu()
{
    if (!(template_.style & res::kSysMenu))
        return nullptr;
    if (!system_menu_) {
        system_menu_ = new QMenu(this);
        system_menu_->addAction(qs(text::kSysMenuClose), this, [this] { OnSysCommand(kScClose, 0); });
    }
    return system_menu_;
}

void Dialog::AppendMenu(unsigned command, const char* text)
{
    if ((template_.style & res::kSysMenu) && append_native_menu_item(*this, command, text)) {
        native_menu_ = true;
        return;
    }
    QMenu* menu = GetSystemMenu();
    if (!menu)
        return;
    if (!text)
        menu->addSeparator();
    else
        menu->addAction(qs(text), this, [this, command] { OnSysCommand(command, 0); });
}

void Dialog::show_system_menu(const QPoint& at)
{
    if (native_menu_)
        return;  // the platform opens its own
    if (QMenu* menu = GetSystemMenu())
        menu->popup(at);
}

bool Dialog::nativeEvent(const QByteArray& event_type, void* message, qintptr* result)
{
    if (const unsigned command = native_menu_command(event_type, message)) {
        OnSysCommand(command, 0);
        *result = 0;
        return true;
    }
    return QDialog::nativeEvent(event_type, message, result);
}

void DDX_Text(DataExchange& dx, int id, std::string& value)
{
    auto* edit = qobject_cast<QLineEdit*>(dx.dialog.GetDlgItem(id));
    if (!edit)
        return;
    if (dx.save)
        value = edit->text().toStdString();
    else
        edit->setText(QString::fromStdString(value));
}

void DDX_CBString(DataExchange& dx, int id, std::string& value)
{
    auto* combo = qobject_cast<QComboBox*>(dx.dialog.GetDlgItem(id));
    if (!combo)
        return;
    if (dx.save) {
        value = combo->currentText().toStdString();
        return;
    }
    // The first entry that begins with the text, regardless of case; else
    // the text goes into the edit field.
    const QString text = QString::fromStdString(value);
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).startsWith(text, Qt::CaseInsensitive)) {
            combo->setCurrentIndex(i);
            return;
        }
    }
    combo->setEditText(text);
}

void DDX_Control(DataExchange& dx, int id, ProgressBar*& control)
{
    if (!dx.save)
        control = dynamic_cast<ProgressBar*>(dx.dialog.GetDlgItem(id));
}

}  // namespace tovan::kit
