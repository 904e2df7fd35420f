// The Start button end to end against the simulated device: progress, waits,
// the completion box, refusals, failed writes and reads, and what the dialog
// refuses while a transfer runs.
#include <QKeyEvent>
#include <QProgressBar>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <condition_variable>
#include <mutex>

#include "tests/support/pty_pair.h"
#include "res/texts.h"
#include "transfer/error_text.h"
#include "transfer/protocol.h"
#include "transfer/reply.h"
#include "ui/kit/close_signals.h"
#include "ui_fixture.h"

namespace tovan::test {
namespace {

using Seen = std::vector<std::string>;

class StartTest : public UiTest {
protected:
    // A dialog with the device's port open and `image` chosen.
    void ready(const std::vector<std::uint8_t>& image, std::map<unsigned, sim::Fault> faults = {})
    {
        start_device(std::move(faults));
        settings.write_string(kSettingsSection, "COM", device->slave_path());
        start_dialog();
        modals.then(pick_file(write_image("image.bin", image)));
        click(item(res::kIdFileButton));
        ASSERT_EQ(buttons(), (Buttons{false, true, true}));
        modals.seen.clear();
    }
};

TEST_F(StartTest, FullTransferStepsWaitsAndEndsInTheCompletionBox)
{
    // Ten data blocks and a tail: the bar runs 0..12, two settling waits.
    const auto image = random_bytes(10 * kBlockData + 1000, 5);
    ready(image);
    std::vector<int> positions;
    std::vector<int> bounds;
    std::vector<Buttons> during;
    bool progress_gone = false;
    on_wait = [&] {
        auto* progress = progress_window();
        ASSERT_NE(progress, nullptr);
        positions.push_back(progress->position());
        bounds.push_back(progress->findChild<QProgressBar*>()->maximum());
        during.push_back(buttons());
    };
    modals.then([&](QDialog& d) {
        progress_gone = progress_window() == nullptr;
        press_ok()(d);
    });
    press_start();
    stop_device();

    EXPECT_EQ(modals.seen, Seen{"CSuccessDlg"});
    EXPECT_TRUE(progress_gone);
    EXPECT_EQ(waits, (std::vector<unsigned>{15000, 15000}));
    EXPECT_EQ(positions, (std::vector<int>{11, 12}));  // B + 1 steps before the first wait
    EXPECT_EQ(bounds, (std::vector<int>{12, 12}));
    EXPECT_EQ(during, (std::vector<Buttons>{{false, false, false}, {false, false, false}}));
    EXPECT_EQ(buttons(), (Buttons{false, true, true}));
    EXPECT_EQ(device->last_image(), image);
}

TEST_F(StartTest, WhileTransferRunsCloseAndPortAreRefusedAndEscDoesNothing)
{
    const auto image = random_bytes(10 * kBlockData, 6);
    ready(image);
    dialog->EnableItem(res::kIdPortButton, true);  // as after a start-up without a port
    std::vector<bool> progress_visible;
    on_wait = [&] {
        progress_visible.push_back(progress_window()->isVisible());
        if (progress_visible.size() > 1)
            return;
        click(item(kit::IDCANCEL));
        dialog->close();
        click(item(res::kIdPortButton));
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        QTest::keyClick(dialog.get(), Qt::Key_Return);
    };
    modals.then(press_ok());
    press_start();
    stop_device();

    EXPECT_EQ(modals.seen, Seen{"CSuccessDlg"});
    EXPECT_EQ(progress_visible, (std::vector<bool>{true, true}));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->port_open());
    EXPECT_EQ(setting("X"), "<absent>");
    EXPECT_EQ(device->last_image(), image);
}

TEST_F(StartTest, RefusalAfterTheThirdBlockShowsOverTheProgressAndSendsNoMore)
{
    sim::Fault refuse;
    refuse.refusal_code = 5;
    ready(random_bytes(5 * kBlockData, 7), {{3, refuse}});
    bool progress_shown_under_box = false;
    modals.on_box = [&](QMessageBox&) {
        auto* progress = progress_window();
        progress_shown_under_box = progress && progress->isVisible();
    };
    press_start();
    stop_device();

    EXPECT_EQ(modals.seen, Seen{text::kRefusedFlashWrite});
    EXPECT_TRUE(progress_shown_under_box);
    EXPECT_EQ(progress_window(), nullptr);
    EXPECT_TRUE(waits.empty());
    const auto records = device->records();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].unit_sizes, (std::vector<std::uint32_t>{8, kBlockWire, kBlockWire, kBlockWire}));
    EXPECT_EQ(buttons(), (Buttons{false, true, true}));
    EXPECT_TRUE(dialog->port_open());
}

TEST_F(StartTest, ReadFailureClosesThePortAndTheNextStartFrameWriteFails)
{
    sim::Fault hang_up;
    hang_up.kind = sim::Fault::Kind::HangUp;
    hang_up.hang_up_pause_ms = 200;  // after the frame has left the host
    ready(random_bytes(1000, 8), {{0, hang_up}});
    press_start();
    ASSERT_EQ(modals.seen.size(), 1U);
    EXPECT_EQ(modals.seen[0].rfind("[ReadFile] Error Code = ", 0), 0U) << modals.seen[0];
    EXPECT_FALSE(dialog->port_open());
    EXPECT_EQ(box_text(res::kIdPortBox), device->slave_path());
    EXPECT_EQ(buttons(), (Buttons{false, true, true}));

    // The start frame cannot be written: only the file button comes back.
    modals.seen.clear();
    bool progress_gone = false;
    modals.on_box = [&](QMessageBox&) { progress_gone = progress_window() == nullptr; };
    press_start();
    EXPECT_EQ(modals.seen, Seen{format_error(text::kWriteFailed, EBADF)});
    EXPECT_TRUE(progress_gone);
    EXPECT_EQ(buttons(), (Buttons{false, true, false}));
}

TEST_F(UiTest, CheckReplyShowsTheRefusalAndClosesThePortOnAFailedRead)
{
    PtyPair pty;
    ASSERT_FALSE(pty.slave.empty());
    settings.write_string(kSettingsSection, "COM", pty.slave);
    start_dialog();
    ASSERT_TRUE(dialog->port_open());

    const std::uint8_t crc_refusal[8] = {0x52, 0x06, 0x00, 0x02, 0, 0, 0, 0};
    ASSERT_EQ(::write(pty.master, crc_refusal, sizeof crc_refusal), 8);
    EXPECT_EQ(dialog->CheckReply(), -1);
    EXPECT_EQ(modals.seen, Seen{text::kRefusedCrc});
    EXPECT_TRUE(dialog->port_open());

    pty.hang_up();
    modals.seen.clear();
    EXPECT_EQ(dialog->CheckReply(), -1);
    ASSERT_EQ(modals.seen.size(), 1U);
    EXPECT_EQ(modals.seen[0].rfind("[ReadFile] Error Code = ", 0), 0U) << modals.seen[0];
    EXPECT_FALSE(dialog->port_open());
    EXPECT_EQ(box_text(res::kIdPortBox), pty.slave);
}

// A device played by the window's own event loop: it reads the host's units
// from the pseudo-terminal's master side and answers each once it is whole.
// A transfer that blocked the window's thread would never get a byte read or
// a reply, so every accepted unit proves the loop ran during that unit's write
// and reply read.
class DeviceOnTheWindowThread {
public:
    explicit DeviceOnTheWindowThread(PtyPair& pty, std::vector<std::size_t> units)
        : pty_(pty), units_(std::move(units)), notifier_(pty.master, QSocketNotifier::Read)
    {
        QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { take(); });
    }

    std::vector<std::uint8_t> received;
    std::vector<std::size_t> answered_at;  // bytes received when each reply went out

private:
    void take()
    {
        std::uint8_t chunk[4096];
        const ssize_t n = ::read(pty_.master, chunk, sizeof chunk);
        if (n <= 0)
            return;
        received.insert(received.end(), chunk, chunk + n);
        while (next_ < units_.size() && received.size() >= boundary_ + units_[next_]) {
            boundary_ += units_[next_++];
            std::uint8_t reply[kFrameSize];
            make_reply(reply, kStatusAccepted, 0);
            ASSERT_EQ(::write(pty_.master, reply, sizeof reply), static_cast<ssize_t>(sizeof reply));
            answered_at.push_back(received.size());
        }
    }

    PtyPair& pty_;
    std::vector<std::size_t> units_;
    QSocketNotifier notifier_;
    std::size_t next_ = 0;
    std::size_t boundary_ = 0;
};

TEST_F(UiTest, TheWindowsEventLoopRunsThroughBlockWritesReplyReadsAndSettlingWaits)
{
    PtyPair pty;
    ASSERT_FALSE(pty.slave.empty());
    settings.write_string(kSettingsSection, "COM", pty.slave);
    start_dialog();
    ASSERT_TRUE(dialog->port_open());
    const auto image = random_bytes(kBlockData + 100, 9);  // one data block, a tail of 100 bytes
    modals.then(pick_file(write_image("image.bin", image)));
    click(item(res::kIdFileButton));
    modals.seen.clear();

    const std::vector<std::size_t> units{kFrameSize, kBlockWire, 100 + 2};
    DeviceOnTheWindowThread device(pty, units);

    // The settling wait holds the worker until a timer on the window's
    // thread lets it go: only a running event loop can fire it.
    std::mutex m;
    std::condition_variable cv;
    bool released = false;
    bool released_by_window = false;
    dialog->set_settle_wait([&](unsigned) {
        QTimer::singleShot(0, dialog.get(), [&] {
            std::lock_guard lock(m);
            released = true;
            cv.notify_all();
        });
        std::unique_lock lock(m);
        released_by_window = cv.wait_for(lock, std::chrono::seconds(20), [&] { return released; });
    });
    modals.then(press_ok());
    click(item(res::kIdStartButton));
    EXPECT_TRUE(dialog->transfer_running());  // the press returned with the transfer under way
    dialog->transfer_task().wait();

    EXPECT_EQ(modals.seen, Seen{"CSuccessDlg"});
    EXPECT_TRUE(released_by_window);
    EXPECT_EQ(device.answered_at, (std::vector<std::size_t>{8, 8 + kBlockWire, 8 + kBlockWire + 102}));
    ASSERT_EQ(device.received.size(), 8 + kBlockWire + 102);
    // The first sector and the tail's bytes arrived where the protocol puts them.
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + kSectorData, device.received.begin() + 8));
    EXPECT_TRUE(std::equal(image.end() - 100, image.end(), device.received.begin() + 8 + kBlockWire));
    EXPECT_EQ(buttons(), (Buttons{false, true, true}));
}

TEST_F(StartTest, VersionBoxOpensDuringATransferWhileBlocksGoOn)
{
    const auto image = random_bytes(6 * kBlockData, 10);
    ready(image);
    int position_when_opened = -1;
    int position_when_closed = -1;
    modals.then([&](QDialog& box) {
        // The box stays open while the transfer steps on beside it.
        position_when_opened = progress_window()->position();
        for (int i = 0; i < 2000 && progress_window() && progress_window()->position() < 5; ++i)
            QTest::qWait(10);
        position_when_closed = progress_window() ? progress_window()->position() : -1;
        press_ok()(box);
    });
    modals.then(press_ok());  // the completion box
    click(item(res::kIdStartButton));
    // The button is pressed from the event loop, as a person would, once the
    // first block is on its way.
    while (dialog->transfer_running() && !(progress_window() && progress_window()->position() >= 1))
        QTest::qWait(5);
    click(item(res::kIdVersionButton));
    dialog->transfer_task().wait();
    stop_device();

    EXPECT_EQ(modals.seen, (Seen{"CVersionDlg", "CSuccessDlg"}));
    EXPECT_LT(position_when_opened, 5);
    EXPECT_EQ(position_when_closed, 5);
    EXPECT_EQ(device->last_image(), image);
}

TEST_F(StartTest, ADialogDestroyedMidTransferFirstServesTheTransferToItsEnd)
{
    const auto image = random_bytes(3 * kBlockData, 13);
    ready(image);
    dialog->set_settle_wait([](unsigned) {});
    modals.then(press_ok());
    click(item(res::kIdStartButton));
    ASSERT_TRUE(dialog->transfer_running());
    dialog.reset();
    stop_device();

    EXPECT_EQ(modals.seen, Seen{"CSuccessDlg"});
    EXPECT_EQ(progress_window(), nullptr);
    EXPECT_EQ(device->last_image(), image);
}

TEST_F(StartTest, TerminationSignalsCloseTheWindowOnlyOnceTheTransferHasEnded)
{
    const auto image = random_bytes(kBlockData + 10, 14);
    ready(image);
    kit::CloseSignals close_signals([&] { dialog->OnCloseSignal(); });
    bool visible_after_signal = false;
    on_wait = [&] {
        ::raise(SIGTERM);
        QCoreApplication::processEvents();  // the request reaches the window
        visible_after_signal = dialog->isVisible();
    };
    modals.then(press_ok());
    press_start();
    stop_device();

    EXPECT_TRUE(visible_after_signal);
    EXPECT_EQ(modals.seen, Seen{"CSuccessDlg"});
    EXPECT_EQ(device->last_image(), image);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(setting("X"), std::to_string(dialog->frameGeometry().x()));
    EXPECT_FALSE(dialog->port_open());

    // With no transfer running, the signal is the close path at once; SIGHUP
    // (the terminal it was started from closing) too.
    for (const int number : {SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        start_dialog();
        ::raise(number);
        QCoreApplication::processEvents();
        EXPECT_FALSE(dialog->isVisible());
    }
}

TEST_F(StartTest, CloseRequestsAreRefusedDuringATransferAndHonouredAfterIt)
{
    ready(random_bytes(1000, 11));
    bool asked = false;
    on_wait = [&] {
        asked = true;
        QApplication::closeAllWindows();  // as when the session asks to quit
        dialog->close();
    };
    modals.then(press_ok());
    press_start();
    stop_device();
    ASSERT_TRUE(asked);
    EXPECT_EQ(modals.seen, Seen{"CSuccessDlg"});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(setting("X"), "<absent>");

    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_NE(setting("X"), "<absent>");
    EXPECT_FALSE(dialog->port_open());
}

}  // namespace
}  // namespace tovan::test
