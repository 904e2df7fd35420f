// The Start button against devices that fail on demand, which only a
// simulator of this process or a pseudo-terminal played by the test can do:
// refusals, failed reads and writes, and the window's event loop seen running
// through every step of a transfer.
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/support/pty_pair.h"
#include "tests/support/serving_device.h"
#include "transfer/error_text.h"
#include "transfer/protocol.h"
#include "transfer/reply.h"
#include "ui_fixture.h"

namespace tovan::test {
namespace {

class FaultTest : public UiTest {
protected:
    // A dialog with the faulty device's port open and `image` chosen; the
    // device paced at `baud` when not 0.
    void ready(const std::vector<std::uint8_t>& image, std::map<unsigned, sim::Fault> faults, unsigned baud = 0)
    {
        ASSERT_EQ(faulty.start(std::move(faults), baud), 0);
        EXPECT_EQ(settings.write_string(kSettingsSection, "COM", faulty->slave_path()), 0);
        start_dialog();
        modals.then(pick_file(write_image("image.bin", image)));
        press(res::kIdFileButton);
        ASSERT_EQ(buttons(), (Buttons{false, true, true}));
        modals.seen.clear();
    }
    void TearDown() override
    {
        UiTest::TearDown();
        faulty.stop();
    }

    ServingDevice faulty;
};

TEST_F(FaultTest, RefusalAfterTheThirdBlockShowsOverTheProgressAndSendsNoMore)
{
    sim::Fault refuse;
    refuse.refusal_code = 5;
    ready(random_bytes(5 * kBlockData, 7), {{3, refuse}});
    bool progress_shown_under_box = false;
    modals.on_box = [&](Window) {
        auto* progress = progress_window();
        progress_shown_under_box = progress && drive::visible(drive::window_of(*progress));
    };
    press_start();
    faulty.stop();

    EXPECT_EQ(modals.seen, Seen{text::kRefusedFlashWrite});
    EXPECT_TRUE(progress_shown_under_box);
    EXPECT_EQ(progress_window(), nullptr);
    EXPECT_TRUE(waits.empty());
    const auto records = faulty->records();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].unit_sizes, (std::vector<std::uint32_t>{8, kBlockWire, kBlockWire, kBlockWire}));
    EXPECT_EQ(buttons(), (Buttons{false, true, true}));
    EXPECT_TRUE(dialog->port_open());
}

TEST_F(FaultTest, ReadFailureClosesThePortAndTheNextStartFrameWriteFails)
{
    sim::Fault hang_up;
    hang_up.kind = sim::Fault::Kind::HangUp;
    hang_up.hang_up_pause_ms = 200;  // after the frame has left the host
    ready(random_bytes(1000, 8), {{0, hang_up}});
    press_start();
    ASSERT_EQ(modals.seen.size(), 1U);
    EXPECT_EQ(modals.seen[0].rfind("[ReadFile] Error Code = ", 0), 0U) << modals.seen[0];
    EXPECT_FALSE(dialog->port_open());
    EXPECT_EQ(box_text(res::kIdPortBox), faulty->slave_path());
    EXPECT_EQ(buttons(), (Buttons{false, true, true}));

    // The start frame cannot be written: only the file button comes back.
    modals.seen.clear();
    bool progress_gone = false;
    modals.on_box = [&](Window) { progress_gone = progress_window() == nullptr; };
    press_start();
    EXPECT_EQ(modals.seen, Seen{format_error(text::kWriteFailed, EBADF)});
    EXPECT_TRUE(progress_gone);
    EXPECT_EQ(buttons(), (Buttons{false, true, false}));
}

// The image rewritten while its first block is on the wire: the device never
// gets the tail block, so it never stores a mix of two images, and the user is
// told why.
TEST_F(FaultTest, AnImageChangedDuringTheTransferEndsItBeforeTheTailBlock)
{
    auto image = random_bytes(kBlockData + 100, 12);  // one data block and a tail
    ready(image, {}, 460800);  // paced, so that the block takes a while on the wire
    std::thread rewrite([&] {
        ASSERT_TRUE(faulty.wait_received_more_than(kFrameSize, 60000));
        image.back() ^= 0xff;
        write_image("image.bin", image);
    });
    press_start();
    rewrite.join();
    faulty.stop();

    EXPECT_EQ(modals.seen, Seen{text::kImageChanged});
    EXPECT_EQ(progress_window(), nullptr);
    EXPECT_TRUE(faulty->last_image().empty()) << "the device stored an image";
    const auto records = faulty->records();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].unit_sizes, (std::vector<std::uint32_t>{kFrameSize, kBlockWire}));
    EXPECT_EQ(buttons(), (Buttons{false, true, true}));
}

TEST_F(UiTest, CheckReplyShowsTheRefusalAndClosesThePortOnAFailedRead)
{
    PtyPair pty;
    ASSERT_FALSE(pty.slave.empty());
    EXPECT_EQ(settings.write_string(kSettingsSection, "COM", pty.slave), 0);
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
    EXPECT_EQ(settings.write_string(kSettingsSection, "COM", pty.slave), 0);
    start_dialog();
    ASSERT_TRUE(dialog->port_open());
    const auto image = random_bytes(kBlockData + 100, 9);  // one data block, a tail of 100 bytes
    modals.then(pick_file(write_image("image.bin", image)));
    press(res::kIdFileButton);
    modals.seen.clear();

    const std::vector<std::size_t> units{kFrameSize, kBlockWire, 100 + 2};
    DeviceOnTheWindowThread device(pty, units);

    // The settling wait holds the worker until a timer on the window's
    // thread lets it go: only a running event loop can fire it.
    std::mutex m;
    std::condition_variable cv;
    bool released = false;
    bool released_by_window = false;
    dialog->set_settle_wait([&](const event::Settle&) {
        QTimer::singleShot(0, dialog->widget(), [&] {
            std::lock_guard lock(m);
            released = true;
            cv.notify_all();
        });
        std::unique_lock lock(m);
        released_by_window = cv.wait_for(lock, std::chrono::seconds(20), [&] { return released; });
    });
    modals.then(press_ok());
    press(res::kIdStartButton);
    EXPECT_TRUE(dialog->transfer_running());  // the press returned with the transfer under way
    dialog->transfer_task().wait();

    EXPECT_EQ(modals.seen, Seen{text::kCompletionCaption});
    EXPECT_TRUE(released_by_window);
    EXPECT_EQ(device.answered_at, (std::vector<std::size_t>{8, 8 + kBlockWire, 8 + kBlockWire + 102}));
    ASSERT_EQ(device.received.size(), 8 + kBlockWire + 102);
    // The first sector and the tail's bytes arrived where the protocol puts them.
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + kSectorData, device.received.begin() + 8));
    EXPECT_TRUE(std::equal(image.end() - 100, image.end(), device.received.begin() + 8 + kBlockWire));
    EXPECT_EQ(buttons(), (Buttons{false, true, true}));
}

}  // namespace
}  // namespace tovan::test
