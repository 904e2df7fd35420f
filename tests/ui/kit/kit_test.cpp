// The dialog kit: dialog units, the progress window's bar and drain, the
// message box, the list exchange, and how long a dialog's widget lives.
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QComboBox>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <thread>
#include <type_traits>

#include "res/texts.h"
#include "tests/ui/ui_fixture.h"
#include "ui/cport_dlg.h"
#include "ui/info_boxes.h"
#include "ui/kit/message_box.h"
#include "ui/kit/modal.h"
#include "ui/kit/qt/dialog_units.h"
#include "ui/kit/window_post.h"

namespace tovan::test {
namespace {

TEST(DialogUnits, ComeFromTheDialogFontWithTheStandInFace)
{
    const QFont font = kit::dialog_font(res::kDialogFont, 9);
    const QString family = QFontInfo(font).family();
    EXPECT_TRUE(family == QString::fromUtf8(res::kDialogFont) || family == QStringLiteral("IPAPGothic"))
        << family.toStdString();

    const kit::DialogMetrics m = kit::metrics_of(font);
    const QFontMetrics fm(font);
    const double exact = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0;
    EXPECT_LE(std::abs(m.average_width - exact), 0.5);
    EXPECT_EQ(m.height, fm.height());
    EXPECT_EQ(m.to_pixels(113, 107, 42, 19),
              QRect(113 * m.average_width / 4, 107 * m.height / 8, 42 * m.average_width / 4, 19 * m.height / 8));

    // A built dialog places its controls and sizes its client area so.
    ui::CPortDlg port;
    port.Create();
    EXPECT_EQ(port.widget()->size(), m.to_pixels(0, 0, 163, 93).size());
    EXPECT_EQ(port.GetDlgItem(kit::IDOK)->geometry(), m.to_pixels(31, 72, 50, 14));
    EXPECT_EQ(port.GetDlgItem(kit::IDCANCEL)->geometry(), m.to_pixels(91, 72, 50, 14));
}

// Workers post without waiting (they are joined before the window's thread
// handles anything); each worker's calls run in order, on the window's thread;
// calls still waiting when the poster goes never run.
TEST(WindowPost, RunsEachWorkersCallsInOrderOnTheWindowThread)
{
    constexpr int kCalls = 300;
    const std::thread::id window_thread = std::this_thread::get_id();
    std::vector<std::pair<int, int>> ran;  // worker, call
    bool all_on_window_thread = true;
    {
        kit::WindowPost post;
        std::vector<std::thread> workers;
        for (int w = 0; w < 2; ++w) {
            workers.emplace_back([&, w] {
                for (int i = 0; i < kCalls; ++i)
                    post.post([&, w, i] {
                        all_on_window_thread &= std::this_thread::get_id() == window_thread;
                        ran.emplace_back(w, i);
                    });
            });
        }
        for (std::thread& worker : workers)
            worker.join();
        EXPECT_TRUE(ran.empty());
        while (ran.size() < 2u * kCalls)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        post.post([&] { ran.emplace_back(-1, -1); });
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(all_on_window_thread);
    ASSERT_EQ(ran.size(), 2u * kCalls);
    int next[2] = {0, 0};
    for (const auto& [worker, call] : ran)
        EXPECT_EQ(call, next[worker]++);
}

TEST_F(UiTest, ProgressWindowStepsWrapsAndDrainsOnce)
{
    start_dialog();
    ui::CProgressCtrlDlg progress(dialog.get());
    QWidget& window = *progress.widget();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.windowTitle().toStdString(), text::kProgressCaption);
    EXPECT_EQ(window.frameGeometry().topLeft(), dialog->widget()->mapToGlobal(QPoint(0, 0)));
    progress.InitProgress(2);
    window.show();

    int handled = 0;
    std::vector<int> positions;
    for (int i = 0; i < 4; ++i) {
        QTimer::singleShot(0, &window, [&] { ++handled; });
        progress.StepProgress();
        positions.push_back(progress.position());
    }
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 0, 1}));  // past the top: back to 0
    EXPECT_EQ(handled, 4);

    // Esc and Enter do nothing in the drain; the close box only hides.
    for (auto key : {Qt::Key_Escape, Qt::Key_Return}) {
        QApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
        progress.StepProgress();
        EXPECT_TRUE(window.isVisible());
    }
    window.close();
    EXPECT_FALSE(window.isVisible());
    progress.StepProgress();  // a hidden bar still steps: 2, 0, then 1
    EXPECT_EQ(progress.position(), 1);
}

TEST_F(UiTest, ModalBoxOpenedInsideTheDrainKeepsItsKeys)
{
    start_dialog();
    ui::CProgressCtrlDlg progress(dialog.get());
    progress.InitProgress(5);
    int result = 0;
    // Enter in the box presses its OK; a swallowed Enter would leave it to be
    // cancelled.
    modals.then([](Window d) { drive::key(d, drive::Key::enter); });
    QTimer::singleShot(0, progress.widget(), [&] {
        ui::CVersionDlg box;
        result = box.DoModal();
    });
    progress.StepProgress();
    EXPECT_EQ(result, kit::IDOK);
}

TEST_F(UiTest, MessageBoxHasOneOkTheWarningIconAndTheMainWindowAsOwner)
{
    kit::set_application_name("Tovan");
    start_dialog();
    QMessageBox* seen = nullptr;
    modals.on_box = [&](Window window) {
        auto& box = *qobject_cast<QMessageBox*>(widget(window));
        seen = &box;
        EXPECT_EQ(box.icon(), QMessageBox::Warning);
        EXPECT_EQ(box.buttons().size(), 1);
        EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
        EXPECT_EQ(box.windowTitle().toStdString(), "Tovan");
        EXPECT_EQ(box.parentWidget(), dialog->widget());
        EXPECT_TRUE(box.isModal());
    };
    modals.seen.clear();
    kit::message_box("line 1\nline 2");
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(modals.seen, std::vector<std::string>{"line 1\nline 2"});
}

// A dialog of the port template with its own text, for the list exchange.
class ListProbe : public kit::Dialog {
public:
    ListProbe() : kit::Dialog(res::kPortDialog, nullptr) {}
    void fill_and_show(const std::string& value)
    {
        Create();
        auto* list = static_cast<QComboBox*>(GetDlgItem(res::kIdPortList));
        for (const char* entry : {"COM1", "COM2", "COM10", "COM20", "ttyUSB0"})
            list->addItem(QString::fromLatin1(entry));
        text = value;
        UpdateData(false);
    }
    std::string shown() const { return static_cast<QComboBox*>(GetDlgItem(res::kIdPortList))->currentText().toStdString(); }
    std::string text;

protected:
    void DoDataExchange(kit::DataExchange& dx) override { kit::DDX_CBString(dx, res::kIdPortList, text); }
};

TEST(ListExchange, SelectsTheFirstEntryBeginningWithTheTextElseTypesIt)
{
    const std::pair<const char*, const char*> cases[] = {
        {"COM1", "COM1"}, {"COM2", "COM2"}, {"com1", "COM1"}, {"COM", "COM1"},
        {"tty", "ttyUSB0"}, {"/dev/ttyS4", "/dev/ttyS4"},
    };
    for (const auto& [value, shown] : cases) {
        SCOPED_TRACE(value);
        ListProbe probe;
        probe.fill_and_show(value);
        EXPECT_EQ(probe.shown(), shown);
        probe.UpdateData(true);
        EXPECT_EQ(probe.text, shown);
    }
}

// The test driver's picture of a window, read back from its file: the window
// as it draws itself, pixel for pixel, inside the frame drawn around it.
TEST_F(UiTest, PictureFileHoldsTheWindowPixelForPixel)
{
    start_dialog();
    const std::string path = utf8(dir / "main.png");
    ASSERT_EQ(drive::save_picture(main(), path), 0);
    const QImage read(QString::fromStdString(path));
    const QImage shown = dialog->widget()->grab().toImage();
    ASSERT_FALSE(read.isNull());
    ASSERT_FALSE(read.hasAlphaChannel());
    const int border = (read.width() - shown.width()) / 2;
    const int top = read.height() - shown.height() - border;  // below the title bar
    ASSERT_GT(border, 0);
    ASSERT_GT(top, border);
    int wrong = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x)
            wrong += read.pixel(border + x, top + y) != shown.pixel(x, y);
    }
    EXPECT_EQ(wrong, 0);

    EXPECT_EQ(drive::save_picture(main(), utf8(dir / "absent" / "main.png")), -1);
}

// The program's dialogs hold their window; they are none.
static_assert(!std::is_base_of_v<QObject, kit::Dialog>);

// A dialog's widget goes with the dialog, shown or not, and the kit forgets
// it as its main window.
TEST(DialogLifetime, TheWidgetGoesWithItsDialogWhileShown)
{
    auto dialog = std::make_unique<ui::CPortDlg>();
    dialog->Create();
    dialog->ShowWindow();
    kit::set_main_window(dialog.get());
    const QPointer<QWidget> window = dialog->widget();
    QApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    dialog.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(kit::main_window(), nullptr);
    kit::set_main_window(nullptr);
}

// Deleted from inside its own modal run, the dialog ends the run.
TEST(DialogLifetime, DeletedInItsModalRunEndsTheRun)
{
    auto dialog = std::make_unique<ui::CPortDlg>();
    QTimer::singleShot(0, [&] { dialog.reset(); });
    EXPECT_EQ(dialog->DoModal(), 0);
    EXPECT_EQ(dialog, nullptr);
}

// The toolkit deletes a widget's children with it; a window owned by another
// stays with its own dialog instead, hidden, controls and all.
TEST(DialogLifetime, AnOwnedWindowOutlivesItsOwnersDialog)
{
    auto owner = std::make_unique<kit::Dialog>(res::kPortDialog, nullptr);
    owner->Create();
    owner->ShowWindow();
    ui::CPortDlg owned(owner.get());
    owned.Create();
    owned.ShowWindow();
    ASSERT_EQ(owned.widget()->parentWidget(), owner->widget());
    owner.reset();
    EXPECT_FALSE(owned.IsWindowVisible());
    EXPECT_EQ(owned.GetItemText(kit::IDCANCEL), text::kCancel);
}

}  // namespace
}  // namespace tovan::test
