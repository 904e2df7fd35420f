// tovan-screenshots OUTPUT_DIR: renders the windows of Tovan offscreen to PNG
// files, walking once through the program's road: the start-up message, a file
// choice, the port dialog, a transfer to the simulated device with its progress
// window and completion box, the version box and the about box.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <thread>

#include "settings/settings_file.h"
#include "res/dialog_templates.h"
#include "sim/device_sim.h"
#include "ui/cport_dlg.h"
#include "ui/cprogress_ctrl_dlg.h"
#include "ui/ctovan_dlg.h"
#include "ui/info_boxes.h"
#include "ui/kit/message_box.h"
#include "ui/kit/modal.h"
#include "ui/kit/qt/modal_qt.h"
#include "window_picture.h"

namespace {

using namespace tovan;

// The simulated device's link, as the port name typed into the port dialog.
constexpr char kSimPort[] = "ttySIM0";
constexpr char kImageName[] = "T7W_v103.bin";
// 656,360 bytes: ten runs of 65,536 and a remainder of 1,000, so the image does not end on a 64
// KiB boundary.
constexpr std::size_t kImageBytes = 10 * 65536 + 1000;

QString g_out;
int g_failures = 0;

// A picture that cannot be written is counted, not fatal: the walk goes on, and main() turns the
// count into the exit code.
void save(QWidget& window, const char* name)
{
    // Lets pending layout and paint events run first, so that the picture shows the window's
    // current contents.
    QCoreApplication::processEvents();
    const QString path = QDir(g_out).filePath(QString::fromLatin1(name));
    if (!screenshots::window_picture(window).save(path)) {
        std::fprintf(stderr, "tovan-screenshots: cannot write %s\n", name);
        ++g_failures;
    }
}

// Searches the top-level widgets for a visible progress window; null when none is showing, which
// the caller has to check.
ui::CProgressCtrlDlg* progress_window()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = dynamic_cast<ui::CProgressCtrlDlg*>(w); p && p->isVisible())
            return p;
    return nullptr;
}

// Answers every modal window, saving the first of each kind.
void answer(QDialog& dialog)
{
    // Kept between calls: later message boxes are accepted without a picture, so the first one
    // stays in message.png.
    static bool message_saved = false;
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
        if (!message_saved)
            save(*box, "message.png");
        message_saved = true;
        box->accept();
    } else if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
        // main() has written a file of this name into the temporary folder and made that folder
        // current.
        files->selectFile(QString::fromLatin1(kImageName));
        dialog.accept();  // the file dialog's own accept, through QDialog
    } else if (auto* port = dynamic_cast<ui::CPortDlg*>(&dialog)) {
        save(*port, "port.png");
        static_cast<QComboBox*>(port->GetDlgItem(res::kIdPortList))->setEditText(QString::fromLatin1(kSimPort));
        port->OnOK();
    } else if (auto* box = dynamic_cast<kit::Dialog*>(&dialog)) {
        const int id = box->dialog_template().id;
        // Every template other than the success and version ones lands in about.png, so a further
        // kind of dialog on this walk would need its own case here.
        save(*box, id == res::kSuccessDialog.id   ? "success.png"
                   : id == res::kVersionDialog.id ? "version.png"
                                                  : "about.png");
        box->OnOK();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tovan-screenshots OUTPUT_DIR\n");
        return 2;
    }
    // Qt picks its platform plugin while QApplication is constructed, so this has to be set before
    // it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication toolkit(argc, argv);
    kit::set_application_name("Tovan");
    // Made absolute before the current folder changes below; a relative OUTPUT_DIR would otherwise
    // lead into the temporary folder, which is removed at the end.
    g_out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(g_out);

    QTemporaryDir work;
    QDir::setCurrent(work.path());
    {
        // The block closes the stream, so the whole image is on disk before the dialog opens it.
        std::ofstream image(kImageName, std::ios::binary);
        image << std::string(kImageBytes, '\x5a');
    }

    sim::SimConfig config;
    config.link_path = QDir(work.path()).filePath(QString::fromLatin1(kSimPort)).toStdString();
    sim::DeviceSim device(config);
    // Opened before the thread starts, so this early return leaves no running thread behind.
    if (device.open() != 0) {
        std::fprintf(stderr, "tovan-screenshots: no pseudo-terminal for the simulator\n");
        return 1;
    }
    std::thread serving([&device] { device.run(); });

    SettingsFile settings(QDir(work.path()).filePath(QStringLiteral("Tovan.ini")).toStdString());
    // Set before the first dialog is made: nobody is there to answer a modal window, and the walk
    // would stop at it.
    kit::set_modal_hook(answer);
    {
        ui::CTovanDlg dialog(settings);
        kit::set_main_window(&dialog);
        dialog.Create();
        dialog.OnBnClickedFile();
        dialog.OnBnClickedPort();
        save(dialog, "main.png");

        bool progress_saved = false;
        // Runs on the transfer's worker, so the picture is handed to the window's thread, where
        // widgets may be touched. The milliseconds are ignored: this wait does not sleep.
        dialog.set_settle_wait([&](unsigned) {
            dialog.transfer_task().call_on_window_thread([&] {
                if (auto* progress = progress_window(); progress && !progress_saved) {
                    save(*progress, "progress.png");
                    progress_saved = true;
                }
            });
        });
        dialog.OnBnClickedStart();
        // The transfer has to end before the version step, and the callbacks above use locals of
        // this block by reference.
        dialog.transfer_task().wait();
        dialog.OnBnClickedVersion();
        dialog.OnSysCommand(0x0010, 0);
        dialog.OnCancel();
        kit::set_main_window(nullptr);
    }
    kit::set_modal_hook(nullptr);
    // join() waits for run() to return, so stop() has to come first.
    device.stop();
    serving.join();
    return g_failures == 0 ? 0 : 1;
}
