/*
 * Shows warnings and yes/no questions as modal boxes over the main window. Both kinds go through
 * run_box(), which reads the shared application name for the title each time, so a name set later
 * only affects later boxes.
 */
#include "ui/kit/message_box.h"

#include <QMessageBox>

#include "res/dialog_templates.h"
#include "ui/kit/qt/dialog_units.h"
#include "ui/kit/qt/modal_qt.h"
#include "ui/kit/qt/placed_box.h"

namespace tovan::kit {

namespace {

std::string g_application_name;

// Runs a box of the application's; the button chosen, NoButton when none was.
QMessageBox::StandardButton run_box(QMessageBox::Icon icon, const std::string& text,
                                    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton fallback)
{
    PlacedBox<QMessageBox> box(icon, QString::fromStdString(g_application_name), QString::fromStdString(text),
                               buttons, main_widget());
    // Otherwise Qt guesses the format, and a message containing tags could be rendered as rich
    // text.
    box.setTextFormat(Qt::PlainText);
    box.setFont(dialog_font(res::kDialogFont, 9));
    box.setDefaultButton(fallback);
    // Esc and the close box count as the fallback: No for a question.
    box.setEscapeButton(fallback);
    run_modal(box);
    return box.clickedButton() ? box.standardButton(box.clickedButton()) : QMessageBox::NoButton;
}

}  // namespace

void set_application_name(const std::string& name) { g_application_name = name; }

void message_box(const std::string& text)
{
    run_box(QMessageBox::Warning, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool ask_yes_no(const std::string& text)
{
    // Comparing with Yes makes NoButton count as No too.
    return run_box(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

}  // namespace tovan::kit
