// The desktop utility on a real X server: captions as a window manager reads
// them, typing into the port list's edit field, the first focus's mark as the
// screen shows it, and the window answering a window manager's liveness pings
// while it sends to a device paced like a real cable.
#include <QComboBox>
#include <QImage>
#include <QScreen>
#include <QLineEdit>
#include <chrono>
#include <cstdio>
#include <thread>

#include "ui_fixture.h"
#include "res/texts.h"
#include "tests/support/serving_device.h"
#include "ui/cport_dlg.h"
#include "ui/info_boxes.h"
#include "transfer/protocol.h"
#include "ui/kit/message_box.h"
#include "window_system_probe.h"

namespace tovan::test {
namespace {

using namespace std::chrono_literals;

std::uint32_t x_window(QWidget& widget) { return static_cast<std::uint32_t>(widget.winId()); }

class WindowSystemTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(probe.connected()) << "no X server on DISPLAY";
    }
    void TearDown() override
    {
        UiTest::TearDown();
        paced.stop();
    }

    std::string caption_of(QWidget& window)
    {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return probe.caption(x_window(window));
    }

    WindowSystemProbe probe;
    ServingDevice paced;  // at a real cable's speed
};

TEST_F(WindowSystemTest, CaptionsAreTheTemplatesOwnAsTheWindowManagerReadsThem)
{
    kit::set_application_name("Tovan");
    EXPECT_EQ(settings.write_string(kSettingsSection, "COM", "/nonexistent/port"), 0);
    std::vector<std::string> box_captions;
    modals.on_box = [&](Window box) { box_captions.push_back(caption_of(*widget(box))); };
    start_dialog();
    EXPECT_EQ(caption_of(*dialog->widget()), res::kMainDialog.caption);
    EXPECT_EQ(box_captions, (std::vector<std::string>(2, "Tovan")));  // the open failure, then the prompt

    const struct {
        const char* name;
        std::function<std::unique_ptr<kit::Dialog>()> make;
        const char* caption;
    } windows[] = {
        {"port", [] { return std::make_unique<ui::CPortDlg>(); }, res::kPortDialog.caption},
        {"progress", [&] { return std::make_unique<ui::CProgressCtrlDlg>(dialog.get()); }, res::kProgressDialog.caption},
        {"completion", [] { return std::make_unique<ui::CSuccessDlg>(); }, res::kSuccessDialog.caption},
        {"version", [] { return std::make_unique<ui::CVersionDlg>(); }, res::kVersionDialog.caption},
        {"about", [] { return std::make_unique<ui::CAboutDlg>(); }, res::kAboutDialog.caption},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        auto window = w.make();
        window->Create();
        window->ShowWindow();
        EXPECT_EQ(caption_of(*window->widget()), w.caption);
    }
}

TEST_F(WindowSystemTest, PortFieldKeepsWhatIsTypedWhenLeftAndOnEnter)
{
    const struct {
        const char* typed;
        Qt::Key leave_with;  // Tab leaves the field, then OK is clicked; Enter presses OK
    } cases[] = {
        {"com3", Qt::Key_Tab}, {"COM", Qt::Key_Tab}, {"cOm12", Qt::Key_Tab},
        {"com3", Qt::Key_Return}, {"COM", Qt::Key_Return}, {"ttyusb0", Qt::Key_Return},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.leave_with == Qt::Key_Tab ? " Tab" : " Enter"));
        std::string after_leaving;
        modals.then([&](Window d) {
            QWidget& port = *widget(d);
            port.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&port));
            auto* field = static_cast<QComboBox*>(drive::dialog_of(d)->GetDlgItem(res::kIdPortList))->lineEdit();
            field->setFocus();
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Delete);
            QTest::keyClicks(field, QString::fromUtf8(c.typed));
            QTest::keyClick(field, c.leave_with);
            after_leaving = field->text().toStdString();
            if (port.isVisible())
                drive::press(d, kit::IDOK);
        });
        ui::CPortDlg port;
        EXPECT_EQ(port.DoModal(), kit::IDOK);
        EXPECT_EQ(port.port_name(), c.typed);
        if (c.leave_with == Qt::Key_Tab) {
            EXPECT_EQ(after_leaving, c.typed);
        }
    }
}

// At start-up the focused button shows its focus mark before any key, as
// the dialog manager shows it on Windows: on the screen the button looks the
// same as once Tab and Shift+Tab have brought the focus back to it, and
// otherwise than with the focus on the next control.
TEST_F(WindowSystemTest, FirstFocusShowsItsMarkBeforeAnyKey)
{
    start_device();
    EXPECT_EQ(settings.write_string(kSettingsSection, "COM", device.port()), 0);
    start_dialog();
    QWidget& window = *dialog->widget();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QWidget* const first = QApplication::focusWidget();
    ASSERT_NE(first, nullptr);
    const auto on_screen = [&] {
        QTest::qWait(100);  // the repaint reaches the X server
        const QPoint at = first->mapToGlobal(QPoint(0, 0));
        return window.screen()->grabWindow(0, at.x(), at.y(), first->width(), first->height()).toImage();
    };
    const QImage at_start = on_screen();
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), first);
    const QImage focus_away = on_screen();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), first);
    const QImage focus_back = on_screen();
    EXPECT_NE(at_start, focus_away);
    EXPECT_TRUE(at_start == focus_back) << "the first focus has no mark until a key moves it";
}

// One end-to-end run with the real settling wait: a data block and a tail to
// a device paced at 115,200 baud (about 5.8 s on the line), then 15 s of
// settling, while a window manager pings the main window every 200 ms.
TEST_F(WindowSystemTest, WindowAnswersEveryPingThroughAPacedTransfer)
{
    ASSERT_EQ(paced.start({}, 115200), 0);
    EXPECT_EQ(settings.write_string(kSettingsSection, "COM", paced->slave_path()), 0);
    start_dialog();
    dialog->set_settle_wait([](const event::Settle& settle) {
        std::this_thread::sleep_for(std::chrono::milliseconds(settle.ms));
    });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog->widget()));
    const auto image = random_bytes(kBlockData + 1000, 12);
    modals.then(pick_file(write_image("image.bin", image)));
    press(res::kIdFileButton);
    modals.then(press_ok());

    probe.start_pinging(x_window(*dialog->widget()), 200ms);
    const auto began = Clock::now();
    press_start();
    const auto ended = Clock::now();
    const std::vector<Ping> pings = probe.stop_pinging(2s);

    EXPECT_EQ(modals.seen.back(), text::kCompletionCaption);
    EXPECT_EQ(paced->last_image(), image);
    ASSERT_GE(pings.size(), 100U);  // 20 s and more at five a second
    double worst_ms = 0;
    for (std::size_t i = 0; i < pings.size(); ++i) {
        SCOPED_TRACE("ping " + std::to_string(i));
        ASSERT_TRUE(pings[i].was_answered());
        // A window that stopped answering during a block write or the wait
        // would answer only after the transfer.
        if (pings[i].sent > began && pings[i].sent + 1s < ended) {
            EXPECT_LT(pings[i].answered, ended);
        }
        worst_ms = std::max(worst_ms, std::chrono::duration<double, std::milli>(pings[i].answered - pings[i].sent).count());
    }
    std::printf("window answered %zu pings over %.1f s of transfer; worst answer %.1f ms\n", pings.size(),
                std::chrono::duration<double>(ended - began).count(), worst_ms);
    RecordProperty("worst_ping_ms", static_cast<int>(worst_ms));
}

}  // namespace
}  // namespace tovan::test
