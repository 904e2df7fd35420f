#include "ui/kit/message_box.h"

#include <QMessageBox>

#include "res/dialog_templates.h"
#include "ui/kit/qt/dialog_units.h"
#include "ui/kit/qt/modal_qt.h"
#include "ui/kit/qt/placed_box.h"

namespace tovan::kit {

namespace {
std::string g_application_name;
}

void set_application_name(const std::string& name) { g_application_name = name; }

void message_box(const std::string& text)
{
    PlacedBox<QMessageBox> box(QMessageBox::Warning, QString::fromStdString(g_application_name),
                               QString::fromStdString(text), QMessageBox::Ok, main_widget());
    box.setTextFormat(Qt::PlainText);
    box.setFont(dialog_font(res::kDialogFont, 9));
    run_modal(box);
}

}  // namespace tovan::kit
