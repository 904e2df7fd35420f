/*
 * Runs a modal file dialog, starting in the remembered file's folder if there is one. On
 * acceptance it fills in the caller's choice and makes the chosen folder the process's current
 * directory, which affects later relative paths. A cancelled run returns false before either step.
 */
#include "ui/kit/file_open_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "ui/kit/qt/modal_qt.h"
#include "ui/kit/qt/placed_box.h"

namespace tovan::kit {

bool choose_file_to_open(const std::string& remembered_file, const char* filter,
                         const char* default_suffix, FileChoice& choice)
{
    PlacedBox<QFileDialog> dialog(main_widget());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile also accepts a name that does not exist yet, so true does not promise an existing
    // file.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QString::fromUtf8(filter));
    dialog.setDefaultSuffix(QString::fromUtf8(default_suffix));
    if (!remembered_file.empty())
        dialog.setDirectory(QFileInfo(QString::fromStdString(remembered_file)).absolutePath());
    if (run_modal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QFileInfo chosen(dialog.selectedFiles().constFirst());
    choice.path = chosen.absoluteFilePath().toStdString();
    choice.name = chosen.fileName().toStdString();
    QDir::setCurrent(chosen.absolutePath());
    return true;
}

}  // namespace tovan::kit
