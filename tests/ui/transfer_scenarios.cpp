// The Start button end to end against the simulated device on every backend:
// progress, waits and the completion box, and what the dialog refuses while
// a transfer runs (close requests, signals, the port button, Esc) and how it
// ends when destroyed in the middle of one.
#include <chrono>
#include <optional>
#include <thread>

#include "transfer/protocol.h"
#include "ui/kit/close_signals.h"
#include "desktop_fixture.h"
#include "platform_differences.h"

namespace tovan::test {
namespace {

class TransferTest : public DesktopTest {
protected:
    // A dialog with the device's port open and `image` chosen.
    void ready(const std::vector<std::uint8_t>& image)
    {
        start_device();
        EXPECT_EQ(settings.write_string(kSettingsSection, "COM", device.port()), 0);
        start_dialog();
        modals.then(pick_file(write_image("image.bin", image)));
        press(res::kIdFileButton);
        ASSERT_EQ(buttons(), (Buttons{false, true, true}));
        modals.seen.clear();
    }
};

TEST_F(TransferTest, FullTransferStepsWaitsAndEndsInTheCompletionBox)
{
    // Ten data blocks and a tail: the bar runs 0..12, two settling waits.
    const auto image = random_bytes(10 * kBlockData + 1000, 5);
    ready(image);
    picture(main(), "main");
    std::vector<int> positions;
    std::vector<int> bounds;
    std::vector<Buttons> during;
    std::vector<bool> progress_visible;
    bool progress_gone = false;
    on_wait = [&] {
        auto* progress = progress_window();
        ASSERT_NE(progress, nullptr);
        const Window window = drive::window_of(*progress);
        if (positions.empty())
            picture(window, "progress");
        progress_visible.push_back(drive::visible(window));
        positions.push_back(progress->position());
        bounds.push_back(drive::progress_upper(window, res::kIdProgressBar));
        during.push_back(buttons());
    };
    modals.then([&](Window d) {
        progress_gone = progress_window() == nullptr;
        picture(d, "completion");
        press_ok()(d);
    });
    press_start();

    EXPECT_EQ(modals.seen, Seen{text::kCompletionCaption});
    EXPECT_TRUE(progress_gone);
    EXPECT_EQ(waits, (std::vector<unsigned>{15000, 15000}));
    EXPECT_EQ(progress_visible, (std::vector<bool>{true, true}));
    EXPECT_EQ(positions, (std::vector<int>{11, 12}));  // B + 1 steps before the first wait
    EXPECT_EQ(bounds, (std::vector<int>{12, 12}));
    EXPECT_EQ(during, (std::vector<Buttons>{{false, false, false}, {false, false, false}}));
    EXPECT_EQ(buttons(), (Buttons{false, true, true}));
    EXPECT_EQ(device.last_image(), image);
}

TEST_F(TransferTest, WhileTransferRunsCloseAndPortAreRefusedAndEscDoesNothing)
{
    const auto image = random_bytes(10 * kBlockData, 6);
    ready(image);
    dialog->EnableItem(res::kIdPortButton, true);  // as after a start-up without a port
    std::vector<bool> progress_visible;
    on_wait = [&] {
        progress_visible.push_back(drive::visible(drive::window_of(*progress_window())));
        if (progress_visible.size() > 1)
            return;
        press(kit::IDCANCEL);
        drive::close(main());
        press(res::kIdPortButton);
        drive::key(main(), drive::Key::escape);
        drive::key(main(), drive::Key::enter);
    };
    modals.then(press_ok());
    press_start();

    EXPECT_EQ(modals.seen, Seen{text::kCompletionCaption});
    EXPECT_EQ(progress_visible, (std::vector<bool>{true, true}));
    EXPECT_TRUE(drive::visible(main()));
    EXPECT_TRUE(dialog->port_open());
    EXPECT_EQ(setting("X"), "<absent>");
    EXPECT_EQ(device.last_image(), image);
}

// A person's pace: the events waiting, then a short pause.
void let_time_pass()
{
    drive::handle_events();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST_F(TransferTest, VersionBoxOpensDuringATransferWhileBlocksGoOn)
{
    const auto image = random_bytes(6 * kBlockData, 10);
    ready(image);
    int position_when_opened = -1;
    int position_when_closed = -1;
    modals.then([&](Window box) {
        // The box stays open while the transfer steps on beside it.
        position_when_opened = progress_window()->position();
        for (int i = 0; i < 4000 && progress_window() && progress_window()->position() < 5; ++i)
            let_time_pass();
        position_when_closed = progress_window() ? progress_window()->position() : -1;
        press_ok()(box);
    });
    modals.then(press_ok());  // the completion box
    press(res::kIdStartButton);
    // The button is pressed from the event loop, as a person would, once the
    // first block is on its way.
    while (dialog->transfer_running() && !(progress_window() && progress_window()->position() >= 1))
        let_time_pass();
    press(res::kIdVersionButton);
    dialog->transfer_task().wait();

    EXPECT_EQ(modals.seen, (Seen{text::kVersionCaption, text::kCompletionCaption}));
    EXPECT_LT(position_when_opened, 5);
    EXPECT_EQ(position_when_closed, 5);
    EXPECT_EQ(device.last_image(), image);
}

TEST_F(TransferTest, ADialogDestroyedMidTransferFirstServesTheTransferToItsEnd)
{
    const auto image = random_bytes(3 * kBlockData, 13);
    ready(image);
    dialog->set_settle_wait([](const event::Settle&) {});
    modals.then(press_ok());
    press(res::kIdStartButton);
    ASSERT_TRUE(dialog->transfer_running());
    dialog.reset();

    EXPECT_EQ(modals.seen, Seen{text::kCompletionCaption});
    EXPECT_EQ(progress_window(), nullptr);
    EXPECT_EQ(device.last_image(), image);
}

TEST_F(TransferTest, TerminationSignalsCloseTheWindowOnlyOnceTheTransferHasEnded)
{
    const auto image = random_bytes(kBlockData + 10, 14);
    ready(image);
    kit::CloseSignals close_signals([&] { dialog->OnCloseSignal(); });
    const std::vector<int> signal_numbers = drive::close_signals();
    bool visible_after_signal = false;
    on_wait = [&] {
        ASSERT_EQ(drive::raise_close_signal(signal_numbers.front()), 0);
        drive::handle_events();  // the request reaches the window
        visible_after_signal = drive::visible(main());
    };
    modals.then(press_ok());
    press_start();

    EXPECT_TRUE(visible_after_signal);
    EXPECT_EQ(modals.seen, Seen{text::kCompletionCaption});
    EXPECT_EQ(device.last_image(), image);
    EXPECT_FALSE(drive::visible(main()));
    EXPECT_EQ(setting("X"), std::to_string(drive::window_rect(main()).left));
    EXPECT_FALSE(dialog->port_open());

    // With no transfer running, each signal is the close path at once.
    for (size_t i = 1; i < signal_numbers.size(); ++i) {
        SCOPED_TRACE(signal_numbers[i]);
        start_dialog();
        ASSERT_EQ(drive::raise_close_signal(signal_numbers[i]), 0);
        drive::handle_events();
        EXPECT_FALSE(drive::visible(main()));
    }
}

// A log-off or shutdown during a transfer is held off (Windows shows why) and
// closes the window once the transfer has ended; with none running, at once.
TEST_F(TransferTest, TheSessionsEndWaitsForTheTransferThenClosesTheWindow)
{
    if (!kSessionEndAsksTheWindow)
        GTEST_SKIP() << "the session's end does not ask a window here";
    const auto image = random_bytes(kBlockData + 10, 15);
    ready(image);
    std::optional<bool> allowed_during_transfer;
    bool visible_meanwhile = false;
    on_wait = [&] {
        allowed_during_transfer = drive::query_end_session(main());
        visible_meanwhile = drive::visible(main());
    };
    modals.then(press_ok());
    press_start();

    EXPECT_EQ(allowed_during_transfer, false);
    EXPECT_TRUE(visible_meanwhile);
    EXPECT_EQ(modals.seen, Seen{text::kCompletionCaption});
    EXPECT_EQ(device.last_image(), image);
    EXPECT_FALSE(drive::visible(main()));
    EXPECT_NE(setting("X"), "<absent>");

    start_dialog();
    EXPECT_TRUE(drive::query_end_session(main()));
    drive::handle_events();
    EXPECT_FALSE(drive::visible(main()));
}

TEST_F(TransferTest, CloseRequestsAreRefusedDuringATransferAndHonouredAfterIt)
{
    ready(random_bytes(1000, 11));
    bool asked = false;
    on_wait = [&] {
        asked = true;
        drive::close(main());
    };
    modals.then(press_ok());
    press_start();
    ASSERT_TRUE(asked);
    EXPECT_EQ(modals.seen, Seen{text::kCompletionCaption});
    EXPECT_TRUE(drive::visible(main()));
    EXPECT_EQ(setting("X"), "<absent>");

    drive::close(main());
    EXPECT_FALSE(drive::visible(main()));
    EXPECT_NE(setting("X"), "<absent>");
    EXPECT_FALSE(dialog->port_open());
}

}  // namespace
}  // namespace tovan::test
