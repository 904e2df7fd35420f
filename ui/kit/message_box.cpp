/*
 * Shows a notice as a modal box over the main window, its text set as plain so that markup
 * characters in it appear as typed.
 */
#include "ui/kit/message_box.h"

#include <QGuiApplication>
#include <QMessageBox>

#include "res/dialog_templates.h"
#include "ui/kit/dialog_units.h"
#include "ui/kit/modal.h"

namespace tovan::kit {

void message_box(const std::string& text)
{
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                    QString::fromStdString(text), QMessageBox::Ok, main_window());
    box.setTextFormat(Qt::PlainText);
    box.setFont(dialog_font(res::kDialogFont, 9));
    run_modal(box);
}

}  // namespace tovan::kit
