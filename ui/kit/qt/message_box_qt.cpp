#include "ui/kit/message_box.h"

#include <QMessageBox>

#include "res/dialog_templates.h"
#include "ui/kit/qt/dialog_units.h"
#include "ui/kit/dialog.h"
#include "ui/kit/modal.h"
#include "ui/kit/modal_placement.h"
#include "ui/kit/qt/modal_qt.h"
#include "ui/kit/qt/window_frame.h"

namespace tovan::kit {

namespace {

std::string g_application_name;

// A message box sizes itself as it is shown; then, before it reaches the
// screen, it is placed by the kit's rule over a shown owner.
class PlacedMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        const Dialog* owner = main_window();
        if (!owner || !owner->IsWindowVisible())
            return;
        const QSize frame = frame_size(*this, owner);
        const Point at = modal_box_origin(*owner, {frame.width(), frame.height()});
        place_frame(*this, QPoint(at.x, at.y));
    }
};

}  // namespace

void set_application_name(const std::string& name) { g_application_name = name; }

void message_box(const std::string& text)
{
    PlacedMessageBox box(QMessageBox::Warning, QString::fromStdString(g_application_name),
                         QString::fromStdString(text), QMessageBox::Ok, main_window());
    box.setTextFormat(Qt::PlainText);
    box.setFont(dialog_font(res::kDialogFont, 9));
    run_modal(box);
}

}  // namespace tovan::kit
