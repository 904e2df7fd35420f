// A dialog with the Qt backend: its widget's controls made from the template
// and reached by number, the modal run, and the window's geometry.
#include "ui/kit/dialog.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <algorithm>
#include <functional>

#include "ui/kit/modal.h"
#include "ui/kit/qt/dialog_units.h"
#include "ui/kit/qt/dialog_widget.h"
#include "ui/kit/qt/drop_down_list.h"
#include "ui/kit/qt/icons.h"
#include "ui/kit/qt/modal_qt.h"
#include "ui/kit/qt/progress_bar_qt.h"
#include "ui/kit/qt/window_flags.h"
#include "ui/kit/qt/window_frame.h"

namespace tovan::kit {

namespace {

// Both overloads read UTF-8, which is also what toStdString() gives back, so text passes between
// members and controls unchanged.
QString qs(const char* text) { return QString::fromUtf8(text); }
QString qs(const std::string& text) { return QString::fromStdString(text); }

Dialog* owner_for(const res::DialogTemplate& dialog_template, Dialog* owner)
{
    // An application window stands on its own.
    if (dialog_template.style & res::kAppWindow)
        return nullptr;
    return owner ? owner : main_window();
}

// What the controls report to their dialog, by the control's number.
struct ControlReports {
    std::function<void(int)> click;
    std::function<void(int)> list_opening;
    std::function<void(int, const std::string&)> list_chosen;
};

// Builds the control of one template entry.
QWidget* make_control(QWidget& window, const res::ControlTemplate& control, const DialogMetrics& metrics,
                      const ControlReports& reports)
{
    const QRect place = metrics.to_pixels(control.x, control.y, control.cx, control.cy);
    // A control that is no tab stop can still take the focus by a click.
    const Qt::FocusPolicy focus = (control.style & res::kTabStop) ? Qt::StrongFocus : Qt::ClickFocus;
    QWidget* widget = nullptr;
    switch (control.kind) {
    case res::ControlKind::PushButton:
    case res::ControlKind::DefPushButton: {
        auto* button = new QPushButton(qs(control.text), &window);
        // Auto-default would let Qt make whichever button has the focus the default one by itself.
        button->setAutoDefault(false);
        button->setDefault(control.kind == res::ControlKind::DefPushButton);
        // The connection outlives this call and the caller's `reports`, so the lambda holds its
        // own copies of the handler and the number.
        const int id = control.id;
        QObject::connect(button, &QPushButton::clicked, &window, [click = reports.click, id] { click(id); });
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
        // Left to itself a QLabel guesses whether its text is rich, and would then interpret tags
        // instead of showing them.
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
        // Returns early because the shared lines at the end would stretch the label to the
        // template's size.
        return label;
    }
    case res::ControlKind::ComboDropDown: {
        // The template's height includes the drop-down list.
        // What is typed stays as typed: no completion from the list's
        // entries, in any case.
        const int id = control.id;
        auto* combo = new DropDownList(
            &window, [opening = reports.list_opening, id] { opening(id); },
            [chosen = reports.list_chosen, id](const std::string& before) { chosen(id, before); });
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setCompleter(nullptr);
        combo->setFocusPolicy(focus);
        // Only the field's height goes to the widget; the rest of the template's height sets how
        // many rows the list shows. With a place 100 high, a field of 20 and metrics.height 16,
        // that is 80 / 16 = 5 rows. The two max calls keep the divisor above zero and at least one
        // row visible.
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

// The owner is worked out twice because the base class needs it before the member owner_ is
// initialised. The template is kept by reference and read again in Create, so it must outlive the
// dialog. The font is set here because Create derives its pixel metrics from it.
Dialog::Dialog(const res::DialogTemplate& dialog_template, Dialog* owner)
    : DialogWindow(owner_for(dialog_template, owner)),
      template_(dialog_template),
      owner_(owner_for(dialog_template, owner))
{
    widget_->setWindowFlags(window_flags(template_.style));
    widget_->setWindowTitle(qs(template_.caption));
    widget_->setFont(dialog_font(template_.font, template_.point_size));
}

Dialog::~Dialog() = default;

int Dialog::DoModal()
{
    // A dialog ended while it initialised (from a box it showed there, say)
    // does not run at all.
    ended_ = false;
    // ended_ is cleared before this call, not after, because the initialisation inside it may
    // already call EndDialog.
    Create();
    if (ended_)
        return result();
    // Placing has to follow Create, which gives the window the size that the centring uses.
    place_over_owner();
    return run_modal(*widget_);
}

void Dialog::Create()
{
    // The controls are made once. A second Create or DoModal skips to the initialisation, which by
    // default copies the members into the same controls again.
    if (!built_) {
        built_ = true;
        const DialogMetrics metrics = metrics_of(widget_->font());
        // Reports enter through the same window_ methods as the window's own, so a button numbered
        // IDOK or IDCANCEL runs OnOK or OnCancel and any other number reaches OnCommand.
        const ControlReports reports{
            [this](int id) { window_command(id); },
            [this](int id) { window_list_opening(id); },
            [this](int id, const std::string& before) { window_list_chosen(id, before); },
        };
        const QSize size = metrics.to_pixels(0, 0, template_.cx, template_.cy).size();
        if (template_.style & res::kResizable) {
            // For a resizable window the template's size is both the starting size and the
            // smallest one allowed.
            widget_->setMinimumSize(size);
            widget_->resize(size);
        } else {
            widget_->setFixedSize(size);
        }
        // Qt's tab order follows the order in which widgets are created, so the template's order
        // is also the order Tab moves in.
        for (const auto& control : template_.controls) {
            QWidget* widget = make_control(*widget_, control, metrics, reports);
            if (control.style & res::kDisabled)
                widget->setEnabled(false);
            // A control without a number is not entered here, so it cannot be changed by number
            // later. Should two entries share a number, the later one is kept.
            if (control.id != res::kNoId)
                items_[control.id] = widget;
            if (control.kind == res::ControlKind::DefPushButton)
                widget_->set_default_button(control.id);
        }
    }
    // Runs once all controls exist, since the exchange inside it writes to them. A handler that
    // returns false keeps the focus it has set itself.
    if (window_init()) {
        for (const auto& control : template_.controls) {
            QWidget* item = GetDlgItem(control.id);
            // Tested after the initialisation, so a control that OnInitDialog has disabled is
            // passed over and the next enabled tab stop gets the focus.
            if ((control.style & res::kTabStop) && item && item->isEnabled()) {
                // The focus shows from the start, as the dialog manager shows
                // it on Windows; Qt's styles mark it once a key has moved it.
                widget_->setAttribute(Qt::WA_KeyboardFocusChange);
                item->setFocus();
                break;
            }
        }
    }
}

void Dialog::ShowWindow(bool show) { widget_->setVisible(show); }

// Qt counts a minimized window as visible; IsIconic tells the two apart.
bool Dialog::IsWindowVisible() const { return widget_->isVisible(); }

bool Dialog::IsIconic() const { return widget_->isMinimized(); }

void Dialog::BringWindowToTop()
{
    // Raising changes only the stacking order; activating is what asks for the keyboard.
    widget_->raise();
    widget_->activateWindow();
}

void Dialog::MoveWindow(Point frame_origin) { place_frame(*widget_, QPoint(frame_origin.x, frame_origin.y)); }

Point Dialog::GetWindowOrigin() const
{
    // frameGeometry() includes the caption and borders, which geometry() leaves out, so this is
    // the same corner that MoveWindow takes.
    const QPoint corner = widget_->frameGeometry().topLeft();
    return {corner.x(), corner.y()};
}

Size Dialog::GetWindowSize() const
{
    const QSize frame = frame_size(*widget_, owner_ ? owner_->widget() : nullptr);
    return {frame.width(), frame.height()};
}

Point Dialog::ClientToScreen(Point client) const
{
    const QPoint at = widget_->mapToGlobal(QPoint(client.x, client.y));
    return {at.x(), at.y()};
}

void Dialog::SetIcon(int icon_id) { widget_->setWindowIcon(load_icon(icon_id)); }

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
    // The kind of control is found by trying each cast in turn. A missing item fails them all, as
    // does a progress bar, and the result is then the empty string.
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
    // A missing item or a control without text fails every cast, and nothing happens. On a list
    // only the edit field changes, not its entries.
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

// As a Win32 list's: an entry added leaves the edit field as it is, though
// QComboBox puts the first entry of an empty list there.
void Dialog::AddListEntry(int id, const std::string& text)
{
    if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(id))) {
        const QString typed = combo->currentText();
        combo->addItem(qs(text));
        combo->setEditText(typed);
    }
}

int Dialog::ListEntryCount(int id) const
{
    const auto* combo = qobject_cast<const QComboBox*>(GetDlgItem(id));
    // Zero for anything but a list makes the search in DDX_CBString end at once and fall back to
    // SetItemText.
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

void Dialog::ClearList(int id)
{
    if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(id))) {
        // Clearing an editable QComboBox empties its edit field as well, so the text is saved
        // first and put back afterwards.
        const QString typed = combo->currentText();
        combo->clear();
        combo->setEditText(typed);
    }
}

void Dialog::SetItemProgress(int id, int lower, int upper, int position)
{
    if (auto* bar = qobject_cast<QProgressBar*>(GetDlgItem(id))) {
        // The range goes first because QProgressBar ignores a value outside its current range:
        // moving from 0..100 to 0..500 at position 300, the value set first would be lost.
        bar->setRange(lower, upper);
        bar->setValue(position);
    }
}

void Dialog::ShowItem(int id, bool show)
{
    if (QWidget* item = GetDlgItem(id))
        item->setVisible(show);
}

void Dialog::FocusItem(int id)
{
    if (QWidget* item = GetDlgItem(id))
        item->setFocus();
}

void Dialog::SetItemColours(int id, Colour background, Colour text)
{
    QWidget* item = GetDlgItem(id);
    if (!item)
        return;
    const QColor back(background.red, background.green, background.blue);
    const QColor fore(text.red, text.green, text.blue);
    // Starting from the control's own palette keeps its other colours. Each colour is set for two
    // roles because a label draws with Window and WindowText, an edit box with Base and Text.
    QPalette palette = item->palette();
    palette.setColor(QPalette::Window, back);
    palette.setColor(QPalette::Base, back);
    palette.setColor(QPalette::WindowText, fore);
    palette.setColor(QPalette::Text, fore);
    item->setPalette(palette);
    // A label does not fill its background by default, so without this the new background colour
    // would not show.
    item->setAutoFillBackground(true);
}

void Dialog::SetItemFont(int id, int point_size, bool bold)
{
    if (QWidget* item = GetDlgItem(id)) {
        // Built from the dialog's font rather than the control's, so repeated calls do not build
        // on each other and the result matches the font MeasureText measures with.
        QFont font = widget_->font();
        font.setPointSize(point_size);
        font.setBold(bold);
        item->setFont(font);
    }
}

Rect Dialog::GetItemRect(int id) const
{
    const QWidget* item = GetDlgItem(id);
    if (!item)
        return {};
    // Geometry is relative to the parent, and each control is a direct child of the window, so
    // these are client coordinates, ready to be passed to MoveItem.
    const QRect place = item->geometry();
    return {place.x(), place.y(), place.width(), place.height()};
}

void Dialog::MoveItem(int id, Rect place)
{
    if (QWidget* item = GetDlgItem(id))
        item->setGeometry(place.x, place.y, place.cx, place.cy);
}

// width() and height() leave out the frame, unlike GetWindowSize.
Size Dialog::GetClientSize() const { return {widget_->width(), widget_->height()}; }

// As a word-wrapping QLabel lays its plain text out.
Size Dialog::MeasureText(const std::string& text, int width, int point_size, bool bold) const
{
    // The font is put together as in SetItemFont; change one and the measured room no longer fits
    // the text shown.
    QFont font = widget_->font();
    font.setPointSize(point_size);
    font.setBold(bold);
    // The height is practically unlimited, so only the width makes lines break and the returned
    // height covers all of them.
    const QRect room = QFontMetrics(font).boundingRect(QRect(0, 0, width, QWIDGETSIZE_MAX),
                                                       Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, qs(text));
    return {room.width(), room.height()};
}

void Dialog::EndDialog(int result)
{
    // The flag tells DoModal that the dialog ended during Create, in which case it returns the
    // result without opening the window.
    ended_ = true;
    widget_->done(result);
}

void Dialog::AppendMenu(unsigned command, const char* text) { widget_->append_system_menu_item(command, text); }

// The desktop's session manager is not asked to wait: Qt's own session
// handling closes the window through its close path.
void Dialog::BlockSessionEnd(const char*) {}

void Dialog::AllowSessionEnd() {}

}  // namespace tovan::kit
