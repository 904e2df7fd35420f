// The download sequence end to end against the simulated device on a real
// pseudo-terminal. Settling waits are recorded, not slept.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/file.h>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

#include "res/texts.h"
#include "sim/device_sim.h"
#include "tests/support/file_bytes.h"
#include "tests/support/random_bytes.h"
#include "tests/support/serving_device.h"
#include "transfer/download.h"
#include "transfer/error_text.h"
#include "transfer/image_check.h"
#include "transfer/port_setup.h"

namespace tovan {
namespace {

namespace fs = std::filesystem;
using test::random_bytes;

// Records what a front end would show, in order.
class RecordingHooks : public DownloadObserver {
public:
    void notify(const DownloadEvent& event) override
    {
        std::visit(OnEvent{
                       [&](const event::Started& e) {
                           bound = e.layout.step_range();
                           events.push_back("started");
                       },
                       [&](const event::Step&) {
                           ++steps;
                           if (on_step)
                               on_step(steps);
                       },
                       [&](const event::Settle& e) { settles.push_back(e.ms); },
                       [&](const event::ProgressDone&) { events.push_back("progress_done"); },
                       [&](const event::Message& e) {
                           messages.push_back(e.text);
                           events.push_back("message");
                       },
                       [&](const event::Completed&) { events.push_back("completed"); },
                       [&](const event::Finished&) { events.push_back("finished"); },
                       [&](const event::UnitWritten& e) { written.push_back(static_cast<std::uint32_t>(e.unit.size)); },
                       [&](const event::UnitAccepted& e) { accepted.push_back(e.unit.index); },
                       [&](const event::ReplyRead& e) { reads.push_back(e.failed ? -1 : static_cast<int>(e.delivered)); },
                   },
                   event);
    }
    // The roles of a download seen by these hooks, with the image checked
    // as `image` says. The stop answers yes from the stop_at-th question on
    // (never when 0).
    DownloadRoles roles(ImageCheck image = {})
    {
        return {*this, StopToken([this] { return stop_at != 0 && ++stop_asked >= stop_at; }), {}, image};
    }

    std::vector<std::string> events;
    std::vector<std::string> messages;
    std::vector<unsigned> settles;
    std::vector<std::uint32_t> written;
    std::vector<unsigned> accepted;
    std::vector<int> reads;
    unsigned steps = 0;
    unsigned bound = 0;
    std::function<void(unsigned)> on_step;
    unsigned stop_at = 0;
    unsigned stop_asked = 0;
};

using Events = std::vector<std::string>;

class DownloadTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        device.stop();
        fs::remove_all(dir);
    }

    // Starts a device with these faults and opens the host's line to it.
    void start_device(std::map<unsigned, sim::Fault> faults = {})
    {
        line.close();
        ASSERT_EQ(device.start(std::move(faults)), 0);
        Failure failure;
        ASSERT_EQ(open_port(line, device->slave_path(), failure), 0);
        ASSERT_EQ(configure_port(line, failure), 0) << failure.message;
    }

    std::string write_image(const std::vector<std::uint8_t>& bytes)
    {
        const auto path = dir / "image.bin";
        test::write_file(path, bytes);
        return path.string();
    }

    fs::path dir = [] {
        auto d = fs::temp_directory_path() / ("tovan-dl-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    test::ServingDevice device;
    SerialLine line;
    RecordingHooks hooks;
};

TEST_F(DownloadTest, ImagesOfEveryLayoutArriveUnchanged)
{
    for (std::uint32_t length : {0U, 1U, 511U, 512U, 65535U, 65536U, 100000U, 1048576U}) {
        SCOPED_TRACE(length);
        start_device();
        hooks = RecordingHooks();
        const auto image = random_bytes(length, length + 1);
        const DownloadOutcome outcome = run_download(line, write_image(image), hooks.roles());

        EXPECT_EQ(outcome.result, DownloadResult::Completed);
        EXPECT_EQ(device.wait(), 0);
        EXPECT_EQ(device->last_image(), image);
        const auto layout = *layout_for(length);
        const auto records = device->records();
        ASSERT_EQ(records.size(), 1U);
        std::vector<std::uint32_t> units{8};
        units.insert(units.end(), layout.blocks, kBlockWire);
        units.push_back(layout.tail_wire_size());
        EXPECT_EQ(records[0].unit_sizes, units);
        EXPECT_EQ(hooks.written, units);
        EXPECT_EQ(hooks.accepted.size(), units.size());
        EXPECT_EQ(hooks.accepted.back(), layout.blocks + 1);
        EXPECT_EQ(hooks.reads, std::vector<int>(units.size(), 8));
        EXPECT_EQ(outcome.bytes_sent, layout.download_length());

        EXPECT_EQ(hooks.steps, hooks.bound + 1);
        EXPECT_EQ(hooks.settles, std::vector<unsigned>(layout.settling_waits(), kSettleMs));
        EXPECT_EQ(hooks.events, (Events{"started", "progress_done", "completed", "finished"}));
        EXPECT_TRUE(hooks.messages.empty());
    }
}

TEST_F(DownloadTest, RefusalsShowTheDeviceTextOverTheProgress)
{
    struct Case { std::uint16_t code; const char* text; };
    const Case cases[] = {
        {1, text::kRefused64KB}, {2, text::kRefusedCrc}, {4, text::kRefusedFlashErase},
        {5, text::kRefusedFlashWrite}, {15, text::kRefusedStartLength},
        {255, text::kRefusedIdentification}, {3, text::kRefusedNak}, {0x0102, text::kRefusedNak},
    };
    const auto image = write_image(random_bytes(70000, 7));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        sim::Fault refuse;
        refuse.refusal_code = c.code;
        start_device({{1, refuse}});
        hooks = RecordingHooks();
        const DownloadOutcome outcome = run_download(line, image, hooks.roles());
        device.wait();
        EXPECT_EQ(outcome.result, DownloadResult::Refused);
        EXPECT_EQ(outcome.refusal_code, c.code);
        EXPECT_EQ(hooks.messages, std::vector<std::string>{c.text});
        EXPECT_EQ(hooks.events, (Events{"started", "message", "progress_done", "finished"}));
        EXPECT_EQ(outcome.unit, 1U);  // the refused unit
        EXPECT_TRUE(line.is_open());    }
}

TEST_F(DownloadTest, RefusalAfterTheThirdDataBlockSendsNoFourth)
{
    sim::Fault refuse;
    refuse.refusal_code = 5;
    start_device({{3, refuse}});
    const DownloadOutcome outcome = run_download(line, write_image(random_bytes(5 * 65536, 3)), hooks.roles());
    device.wait();
    EXPECT_EQ(outcome.result, DownloadResult::Refused);
    EXPECT_EQ(device->records().at(0).unit_sizes.size(), 4U);  // start frame and three blocks
    EXPECT_EQ(hooks.steps, 3U);
    EXPECT_TRUE(hooks.settles.empty());
    EXPECT_EQ(hooks.messages, std::vector<std::string>{text::kRefusedFlashWrite});
}

TEST_F(DownloadTest, ReplySplitByAPauseIsStillAccepted)
{
    // The tail block's reply comes as 4 bytes, a pause ten times the line's
    // gap between bytes, then the rest: the first read ends at the pause with
    // the frame's deciding bytes.
    sim::Fault split;
    split.kind = sim::Fault::Kind::Split;
    split.split_at = 4;
    split.split_pause_ms = 1000;
    start_device({{2, split}});
    const auto image = random_bytes(70000, 11);
    const DownloadOutcome outcome = run_download(line, write_image(image), hooks.roles());
    device.wait();
    EXPECT_EQ(outcome.result, DownloadResult::Completed);
    EXPECT_EQ(hooks.reads, (std::vector<int>{8, 8, 4}));  // start frame, data block, tail block
    EXPECT_EQ(device->last_image(), image);
}

TEST_F(DownloadTest, SilentDeviceEndsWithTheNoReplyMessage)
{
    sim::Fault silent;
    silent.kind = sim::Fault::Kind::Silent;
    start_device({{0, silent}});
    const DownloadOutcome outcome = run_download(line, write_image(random_bytes(10, 1)), hooks.roles());
    EXPECT_EQ(outcome.result, DownloadResult::NoReply);
    EXPECT_EQ(hooks.reads, std::vector<int>(kReplyAttempts, 0));
    EXPECT_EQ(hooks.messages, std::vector<std::string>{text::kNoReply});
    EXPECT_TRUE(line.is_open());
}

TEST_F(DownloadTest, HangUpClosesThePortAndTheNextStartFailsAtItsFirstWrite)
{
    // The device drops the line a moment after the block, once the block has
    // left the host: without the pause it could drop it before the download
    // has seen the block leave, which is a failed write.
    sim::Fault hang_up;
    hang_up.kind = sim::Fault::Kind::HangUp;
    hang_up.hang_up_pause_ms = 200;
    start_device({{2, hang_up}});
    const auto image = write_image(random_bytes(3 * 65536, 5));
    DownloadOutcome outcome = run_download(line, image, hooks.roles());
    EXPECT_EQ(outcome.result, DownloadResult::PortReadFailed);
    EXPECT_EQ(outcome.error_code, EIO);
    EXPECT_EQ(hooks.messages, std::vector<std::string>{format_error(text::kReadFailed, EIO)});
    EXPECT_FALSE(line.is_open());

    hooks = RecordingHooks();
    outcome = run_download(line, image, hooks.roles());
    EXPECT_EQ(outcome.result, DownloadResult::StartWriteFailed);
    EXPECT_EQ(outcome.error_code, EBADF);
    EXPECT_EQ(outcome.unit, 0U);
    EXPECT_EQ(hooks.events, (Events{"started", "progress_done", "message", "finished"}));
    EXPECT_EQ(hooks.messages, std::vector<std::string>{format_error(text::kWriteFailed, EBADF)});
}

// Three data blocks, the tail block and one settling wait. The stop is asked
// for before each block, before the wait and after it; a yes ends the
// download there, with every unit sent answered and nothing sent after.
TEST_F(DownloadTest, AStopEndsTheDownloadBetweenUnits)
{
    const auto image = write_image(random_bytes(3 * 65536 + 100, 4));
    const std::vector<std::uint32_t> all{8, kBlockWire, kBlockWire, kBlockWire, 102};
    const struct {
        unsigned stop_at;
        std::size_t units;  // sent and answered
        std::size_t waits;
    } cases[] = {
        {1, 1, 0},  // after the start frame
        {3, 3, 0},  // after the second data block
        {5, 5, 0},  // after the tail block, before the settling wait
        {6, 5, 1},  // the settling wait ended early
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stop_at);
        start_device();
        hooks = RecordingHooks();
        hooks.stop_at = c.stop_at;
        const DownloadOutcome outcome = run_download(line, image, hooks.roles());
        EXPECT_EQ(outcome.result, DownloadResult::Interrupted);
        EXPECT_EQ(hooks.events, (Events{"started", "progress_done", "finished"}));
        EXPECT_EQ(hooks.accepted.size(), c.units);
        EXPECT_EQ(hooks.settles.size(), c.waits);
        EXPECT_EQ(outcome.unit, c.units - 1);  // the last unit sent

        // The host lets go of the line; a device left waiting for a unit ends then.
        line.close();
        const bool whole = c.units == all.size();
        EXPECT_EQ(device.wait(), whole ? 0 : 1);
        const auto records = device->records();
        ASSERT_EQ(records.size(), 1U);
        EXPECT_EQ(records[0].unit_sizes, std::vector<std::uint32_t>(all.begin(), all.begin() + c.units));
        EXPECT_EQ(records[0].completed, whole);
    }
}

TEST_F(DownloadTest, ImagesThatCannotBeSentSendNothing)
{
    start_device();
    const auto held = write_image(random_bytes(100, 2));
    const int holder = ::open(held.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    const auto large = (dir / "large.bin").string();
    { std::ofstream(large).flush(); }
    fs::resize_file(large, kImageLimit);  // sparse

    struct Case { std::string path; DownloadResult result; const char* text; };
    const Case cases[] = {
        {(dir / "missing.bin").string(), DownloadResult::ImageOpenFailed, text::kFileOpenFailed},
        {dir.string(), DownloadResult::ImageOpenFailed, text::kFileOpenFailed},
        {held, DownloadResult::ImageOpenFailed, text::kFileOpenFailed},
        {large, DownloadResult::ImageTooLarge, text::kImageTooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        hooks = RecordingHooks();
        const DownloadOutcome outcome = run_download(line, c.path, hooks.roles());
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(hooks.events, (Events{"message", "finished"}));
        EXPECT_EQ(hooks.messages, std::vector<std::string>{c.text});
        EXPECT_EQ(outcome.unit, 0U);
    }
    ::close(holder);
    EXPECT_TRUE(device->records().empty());
}

// The bytes read checked against the image as it was checked: by a digest
// the front end took before, or one the download takes before its start
// frame. The file is rewritten once the first block is read; bytes that are
// not the image checked never get a tail block, so the device stores nothing.
TEST_F(DownloadTest, AnImageOtherThanTheOneCheckedNeverGetsItsTailBlock)
{
    const auto bytes = random_bytes(2 * 65536 + 100, 13);
    const auto image = write_image(bytes);
    auto rewritten = bytes;
    rewritten.back() ^= 0xff;
    ImageDigest checked;
    Failure failure;
    ASSERT_EQ(check_image(image, &checked, failure), 0) << failure.message;
    ImageDigest other = checked;
    other.sha256[0] ^= 1;
    const auto both = [](const Sha256Digest& read, const Sha256Digest& was) {
        return sha256_hex(read) + " not " + sha256_hex(was);
    };

    const struct {
        const char* what;
        ImageCheck check;
        bool rewrite;
        std::string message;  // empty: completed
    } cases[] = {
        {"unchecked, rewritten", {}, true, ""},  // the tail as rewritten: what the check is there for
        {"given", {ImageCheck::Given, checked}, false, ""},
        {"given another", {ImageCheck::Given, other, both}, false,
         sha256_hex(checked.sha256) + " not " + sha256_hex(other.sha256)},
        {"taken at start", {ImageCheck::TakenAtStart}, false, ""},
        {"taken at start, rewritten", {ImageCheck::TakenAtStart}, true, text::kImageChanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::write_file(image, bytes);
        start_device();
        hooks = RecordingHooks();
        if (c.rewrite)
            hooks.on_step = [&](unsigned step) {
                if (step == 1)
                    test::write_file(image, rewritten);
            };
        const DownloadOutcome outcome = run_download(line, image, hooks.roles(c.check));
        line.close();
        device.wait();
        const auto records = device->records();
        ASSERT_EQ(records.size(), 1U);
        if (c.message.empty()) {
            EXPECT_EQ(outcome.result, DownloadResult::Completed);
            EXPECT_EQ(device->last_image(), c.rewrite ? rewritten : bytes);
            continue;
        }
        EXPECT_EQ(outcome.result, DownloadResult::ImageReadFailed);
        EXPECT_EQ(hooks.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(hooks.events, (Events{"started", "progress_done", "message", "finished"}));
        EXPECT_EQ(records[0].unit_sizes, (std::vector<std::uint32_t>{8, kBlockWire, kBlockWire}));
        EXPECT_TRUE(device->last_image().empty());
        EXPECT_EQ(outcome.unit, 2U);  // the last unit sent
    }
}

TEST_F(DownloadTest, ImageCutShortMidTransferStopsBeforeTheBlock)
{
    start_device();
    const auto image = write_image(random_bytes(3 * 65536, 9));
    hooks.on_step = [&](unsigned step) {
        if (step == 1)
            fs::resize_file(image, 65536 + 100);
    };
    const DownloadOutcome outcome = run_download(line, image, hooks.roles());
    EXPECT_EQ(outcome.result, DownloadResult::ImageReadFailed);
    EXPECT_EQ(hooks.messages, std::vector<std::string>{text::kImageTruncated});
    EXPECT_EQ(hooks.events, (Events{"started", "progress_done", "message", "finished"}));
    EXPECT_EQ(outcome.bytes_sent, kBlockWire);  // block 0 only
    EXPECT_EQ(outcome.unit, 1U);                // the last unit sent
}

// A file that holds more than its length says (a /proc file says 0, a file
// appended to while it is sent) is never sent cut to that length.
TEST_F(DownloadTest, AFileLongerThanItsLengthIsRefusedBeforeItsTailBlock)
{
    const auto image = write_image(random_bytes(65536 + 100, 21));
    const struct {
        const char* what;
        std::string path;
        ImageCheck check;
        bool grow;
        std::vector<std::uint32_t> units;  // what the device received
    } cases[] = {
        {"/proc file, unchecked", "/proc/self/status", {}, false, {8}},
        {"/proc file, taken at start", "/proc/self/status", {ImageCheck::TakenAtStart}, false, {}},
        {"grown after the first block, unchecked", image, {}, true, {8, kBlockWire}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start_device();
        hooks = RecordingHooks();
        if (c.grow)
            hooks.on_step = [&](unsigned step) {
                if (step == 1)
                    std::ofstream(image, std::ios::app) << "more";
            };
        const DownloadOutcome outcome = run_download(line, c.path, hooks.roles(c.check));
        device.stop();
        EXPECT_EQ(outcome.result, DownloadResult::ImageReadFailed);
        EXPECT_EQ(outcome.error_code, kImageLongerThanLength);
        EXPECT_EQ(hooks.messages, std::vector<std::string>{text::kImageLongerThanLength});
        const auto records = device->records();
        EXPECT_EQ(records.empty() ? std::vector<std::uint32_t>{} : records[0].unit_sizes, c.units);
        EXPECT_TRUE(device->last_image().empty());
    }
}

}  // namespace
}  // namespace tovan
