// The Start button end to end against the simulated device: progress, waits,
// the completion box, refusals, failed writes and reads, and what the dialog
// refuses while a transfer runs.
#include <QKeyEvent>
#include <cerrno>

#include "../transfer/pty_pair.h"
#include "res/texts.h"
#include "transfer/error_text.h"
#include "transfer/protocol.h"
#include "ui_fixture.h"

namespace tovan::testing {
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

}  // namespace
}  // namespace tovan::testing
