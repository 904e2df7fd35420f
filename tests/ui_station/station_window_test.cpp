// The station window over the station engine, driven through the kit's test
// driver: simulated devices on real pseudo-terminals are plugged into a fake
// device tree and taken out again while the window runs the station. Every
// step waits on what the window shows; settling waits are held or passed by
// the test, never slept.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "res/station_texts.h"
#include "settings/settings_file.h"
#include "station/exit_codes.h"
#include "station/stop_request.h"
#include "res/texts.h"
#include "station/text_fill.h"
#include "tests/support/fake_ports.h"
#include "tests/support/file_bytes.h"
#include "tests/support/random_bytes.h"
#include "tests/support/serving_device.h"
#include "transfer/sha256.h"
#include "ui/kit/testing/test_driver.h"
#include "ui/station/station_window.h"

namespace tovan::station_ui {
namespace {

namespace fs = std::filesystem;
namespace drive = kit::testing;

// A guard against a hang; never a speed requirement.
constexpr auto kGuard = std::chrono::seconds(60);

sim::Fault refusal(std::uint16_t code)
{
    sim::Fault f;
    f.kind = sim::Fault::Kind::Refuse;
    f.refusal_code = code;
    return f;
}

std::vector<std::string> lines_of(const fs::path& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

struct Device {
    std::string name, serial, bus_port;
    test::ServingDevice sim;
};

class StationWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir);
        test::write_file(image_path, image);
        Sha256 sha;
        sha.update(image.data(), image.size());
        image_sha = sha.finish();
    }
    void TearDown() override
    {
        release_settles();
        window.reset();
        fs::remove_all(dir);
    }

    // A simulated device (serving until taken out) plugged in as ttyUSB`n`.
    Device& plug(unsigned n, std::map<unsigned, sim::Fault> faults = {}, unsigned baud = 0)
    {
        Device& d = devices[n];
        d.name = "ttyUSB" + std::to_string(n);
        d.serial = "SN" + std::to_string(n);
        d.bus_port = "1-" + std::to_string(n + 1);
        sim::SimConfig config;
        config.faults = std::move(faults);
        config.baud = baud;
        config.keep_serving = true;
        config.keep_image = true;
        config.idle_ms = 200;
        EXPECT_EQ(d.sim.start(config), 0);
        ports.add_usb(d.name, "0403", "6001", d.serial, "ftdi_sio", d.bus_port, d.sim->slave_path());
        return d;
    }
    void unplug(unsigned n)
    {
        Device& d = devices[n];
        ports.remove_usb(d.name, d.serial, d.bus_port);
        d.sim.stop();
    }

    // The window with every ttyUSB of the fake tree as its slots, started at
    // once as --start does. Settling waits are held while `hold_settle`, and
    // a stop cuts them short.
    void open(std::optional<std::string> expect = {}, std::string named_ports = {})
    {
        StationSetup setup;
        setup.image = image_path.string();
        setup.ports = std::move(named_ports);
        setup.match = ports.dev("ttyUSB*");
        setup.log = log_path.string();
        setup.expect = expect.value_or("");
        setup.roots = ports.roots();
        setup.start = true;
        window = std::make_unique<StationWindow>(layout, settings, setup);
        window->io().settle = [this](unsigned ms, const station::StopRequest& stop,
                                     const std::function<void(unsigned)>& tick) {
            tick(ms);
            std::unique_lock lock(mutex);
            settle_changed.wait(lock, [&] { return !hold_settle || stop.requested(); });
        };
        window->io().next_poll = [](const station::StopRequest& stop) { return stop.wait_for(5); };
        if (clock)
            window->io().clock = clock;
        window->Create();
        w = drive::window_of(*window);
    }
    void release_settles() { set_hold(false); }

    // The slot whose tile shows this port.
    std::size_t slot_of(const std::string& port)
    {
        std::size_t slot = 0;
        EXPECT_TRUE(until([&] {
            for (slot = 0; slot < kMaxTiles; ++slot) {
                if (drive::item_shown(w, tile_item(slot, TilePart::Port)) && tile(slot, TilePart::Port) == port)
                    return true;
            }
            return false;
        })) << port;
        return slot;
    }
    void set_hold(bool hold)
    {
        std::lock_guard lock(mutex);
        hold_settle = hold;
        settle_changed.notify_all();
    }

    std::string tile(std::size_t slot, TilePart part) { return drive::text(w, tile_item(slot, part)); }
    std::string state(std::size_t slot) { return tile(slot, TilePart::State); }

    // Handles the window's events until `done` holds; false if it never does.
    // Every state the slots' tiles pass through is recorded on the way.
    template <class Done>
    bool until(Done done)
    {
        const auto deadline = std::chrono::steady_clock::now() + kGuard;
        for (;;) {
            drive::handle_events();
            for (std::size_t slot = 0; slot < 4; ++slot) {
                const std::string now = drive::item_shown(w, tile_item(slot, TilePart::State)) ? state(slot) : "";
                if (!now.empty() && (states[slot].empty() || states[slot].back() != now))
                    states[slot].push_back(now);
            }
            if (done())
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    bool until_state(std::size_t slot, const std::string& words)
    {
        const bool shown = until([&] { return state(slot) == words; });
        EXPECT_TRUE(shown) << "slot " << slot << " shows " << state(slot) << ", not " << words;
        return shown;
    }
    // The tally shows these counts (the rate after them is the clock's).
    bool tally_is(unsigned completed, unsigned failed)
    {
        const auto counts = [](const std::string& tally) { return tally.substr(0, tally.rfind("　")); };
        return counts(drive::text(w, kIdTally)) ==
               counts(station::fill_text(text::kStationTally, {std::to_string(completed), std::to_string(failed), "0"}));
    }
    bool until_told_to_remove(std::size_t slot)
    {
        const bool told = until([&] { return tile(slot, TilePart::Next).find(text::kTileRemove) != std::string::npos; });
        EXPECT_TRUE(told) << "slot " << slot << " shows " << tile(slot, TilePart::Next);
        return told;
    }

    fs::path dir = fs::temp_directory_path() / ("tovan-station-window-" + std::to_string(::getpid()));
    fs::path image_path = dir / "fw.bin";
    fs::path log_path = dir / "station.jsonl";
    std::vector<std::uint8_t> image = test::random_bytes(3000, 23);
    Sha256Digest image_sha{};
    test::FakePorts ports;
    std::map<unsigned, Device> devices;
    SettingsFile settings{(dir / "TovanStation.ini").string()};
    StationLayout layout;
    std::unique_ptr<StationWindow> window;
    drive::Window w;
    std::map<std::size_t, std::vector<std::string>> states;
    std::function<double()> clock;  // the station's, when set
    std::mutex mutex;
    std::condition_variable settle_changed;
    bool hold_settle = true;
};

TEST_F(StationWindowTest, DevicesPluggedOverTimeAreFlashedOnceEachAsTheirTilesShow)
{
    // ttyUSB0 watched by name has its tile at once; the pattern's ports get
    // theirs as they appear.
    open({}, ports.dev("ttyUSB0"));
    ASSERT_TRUE(until([&] { return !drive::enabled(w, kIdStart) && drive::enabled(w, kIdStop); }));
    ASSERT_TRUE(until_state(0, text::kTileWaiting));
    EXPECT_EQ(tile(0, TilePart::Next), text::kTileWaitingNext);
    EXPECT_FALSE(drive::item_shown(w, tile_item(1, TilePart::State)));
    const std::string hex = sha256_hex(image_sha);
    ASSERT_TRUE(until([&] { return drive::text(w, kIdShaFull) == hex; }));
    EXPECT_EQ(drive::text(w, kIdShaShort), hex.substr(0, 12));
    EXPECT_EQ(drive::text(w, kIdImageInfo), station::fill_text(text::kStationImageInfo, {"fw.bin", "3000"}));

    // Paced so that the block is seen on the wire.
    plug(0, {}, 9600);
    ASSERT_TRUE(until_state(0, text::kTileStoring));
    EXPECT_EQ(tile(0, TilePart::Port), "ttyUSB0");
    EXPECT_EQ(tile(0, TilePart::Identity), "0403:6001 SN0");
    EXPECT_NE(tile(0, TilePart::Next).find("あと 15 秒 (1/1)"), std::string::npos) << tile(0, TilePart::Next);
    // Its one block sent: the bar is full while the device stores.
    EXPECT_EQ(drive::progress_position(w, tile_item(0, TilePart::Bar)),
              drive::progress_upper(w, tile_item(0, TilePart::Bar)));
    release_settles();
    ASSERT_TRUE(until_told_to_remove(0));
    EXPECT_EQ(state(0), text::kTileDone);
    EXPECT_EQ(tile(0, TilePart::Last).rfind(station::fill_text(text::kTileLast, {text::kTileDone, ""}), 0), 0u);
    ASSERT_TRUE(until([&] { return tally_is(1, 0); }));
    EXPECT_EQ(devices[0].sim->last_image(), image);

    unplug(0);
    ASSERT_TRUE(until_state(0, text::kTileWaiting));
    EXPECT_EQ(tile(0, TilePart::Next), text::kTileWaitingNext);
    EXPECT_EQ(states[0], (std::vector<std::string>{text::kTileWaiting, text::kTileSending, text::kTileStoring,
                                                    text::kTileDone, text::kTileWaiting}));
    EXPECT_EQ(tile(0, TilePart::Last).rfind(station::fill_text(text::kTileLast, {text::kTileDone, ""}), 0), 0u);

    // A second device in another slot; the first slot plugged again is a new
    // device, flashed once more.
    plug(1);
    ASSERT_TRUE(until_told_to_remove(1));
    EXPECT_EQ(tile(1, TilePart::Port), "ttyUSB1");
    plug(0);
    ASSERT_TRUE(until([&] { return tally_is(3, 0); }));
    ASSERT_TRUE(until_told_to_remove(0));
    EXPECT_EQ(devices[1].sim->last_image(), image);
    EXPECT_EQ(lines_of(log_path).size(), 3u);

    drive::close(w);
    ASSERT_TRUE(until([&] { return drive::ended(w); }));
    EXPECT_EQ(lines_of(log_path).size(), 3u);
}

TEST_F(StationWindowTest, ARefusingDeviceShowsTheDevicesWordsAndCountsAsFailed)
{
    hold_settle = false;
    open();
    plug(0, {{1, refusal(2)}});
    ASSERT_TRUE(until_told_to_remove(0));
    EXPECT_EQ(state(0), text::kTileFailed);
    EXPECT_EQ(tile(0, TilePart::Next), std::string(text::kRefusedCrc) + "\n" + text::kTileRemove);
    EXPECT_TRUE(until([&] { return tally_is(0, 1); }));
    EXPECT_TRUE(devices[0].sim->last_image().empty());
}

TEST_F(StationWindowTest, AnImageThatIsNotTheOneExpectedIsMarkedAndFlashesNothing)
{
    plug(0);
    Sha256Digest other = image_sha;
    other[0] ^= 1;
    open(sha256_hex(other));
    // The station refuses before any device and ends; the fields are usable again.
    ASSERT_TRUE(until([&] { return !window->running() && drive::enabled(w, kIdStart); }));
    EXPECT_FALSE(drive::enabled(w, kIdStop));
    EXPECT_TRUE(drive::item_shown(w, kIdShaMark));
    EXPECT_EQ(drive::text(w, kIdShaMark), text::kStationShaDiffers);
    EXPECT_EQ(drive::text(w, kIdShaFull), sha256_hex(image_sha));
    EXPECT_EQ(window->exit_status(), station::kExitImage);
    EXPECT_EQ(devices[0].sim->bytes_received(), 0u);
    EXPECT_FALSE(drive::item_shown(w, tile_item(0, TilePart::State)));

    // The one expected is marked as matching, and the device is flashed.
    drive::type(w, kIdExpect, sha256_hex(image_sha));
    hold_settle = false;
    drive::press(w, kIdStart);
    ASSERT_TRUE(until_told_to_remove(0));
    EXPECT_EQ(drive::text(w, kIdShaMark), text::kStationShaMatches);
    EXPECT_EQ(devices[0].sim->last_image(), image);
}

TEST_F(StationWindowTest, ClosingMidDownloadFinishesTheUnitWritesTheRecordThenCloses)
{
    image = test::random_bytes(150000, 7);  // two data blocks and a tail block
    test::write_file(image_path, image);
    open();
    Device& device = plug(0, {}, 460800);
    ASSERT_TRUE(until_state(0, text::kTileSending));
    ASSERT_TRUE(device.sim.wait_received_more_than(0, 60000));
    drive::close(w);
    drive::handle_events();
    // Still open, saying it is finishing, while the block goes on the wire.
    EXPECT_TRUE(drive::visible(w));
    EXPECT_EQ(drive::text(w, kIdNotice), text::kStationFinishing);
    ASSERT_TRUE(until([&] { return drive::ended(w); }));
    EXPECT_FALSE(window->running());
    EXPECT_EQ(state(0), text::kTileInterrupted);
    const std::vector<std::string> records = lines_of(log_path);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].find("\"interrupted\""), std::string::npos) << records[0];
    // The unit on the wire went out whole and was answered.
    EXPECT_GE(device.sim->bytes_received(), 8u + 65792u);
    EXPECT_TRUE(device.sim->last_image().empty());
}

// Eight slots in every state at once, as an operator sees them on a line
// PC's 1366x768 screen; with TOVAN_SCREENSHOTS=DIR the window is saved as
// DIR/station-qt.png (station-windows.png with the Win32 backend).
TEST_F(StationWindowTest, EightSlotsInMixedStatesFitALinePcScreen)
{
    // A minute passes at every look at the clock: a rate as a line sees it.
    std::atomic<int> minutes{0};
    clock = [&minutes] { return 60.0 * minutes++; };
    open(sha256_hex(image_sha), ports.dev("ttyUSB6") + " " + ports.dev("ttyUSB7"));
    const auto port = [](unsigned n) { return "ttyUSB" + std::to_string(n); };
    // Done and taken out; done and waiting to be taken out.
    for (unsigned n : {0u, 1u}) {
        plug(n);
        const std::size_t slot = slot_of(port(n));
        ASSERT_TRUE(until_state(slot, text::kTileStoring));
        release_settles();
        ASSERT_TRUE(until_told_to_remove(slot));
        set_hold(true);
    }
    unplug(0);
    ASSERT_TRUE(until_state(slot_of(port(0)), text::kTileWaiting));
    // Two refusals, in the device's words.
    plug(2, {{1, refusal(2)}});
    plug(3, {{1, refusal(5)}});
    ASSERT_TRUE(until_told_to_remove(slot_of(port(2))));
    ASSERT_TRUE(until_told_to_remove(slot_of(port(3))));
    // Storing, with its countdown; sending, paced so that it is seen.
    plug(4);
    ASSERT_TRUE(until_state(slot_of(port(4)), text::kTileStoring));
    plug(5, {}, 4800);
    ASSERT_TRUE(until_state(slot_of(port(5)), text::kTileSending));

    const std::vector<std::pair<unsigned, std::string>> shown = {
        {0, text::kTileWaiting}, {1, text::kTileDone},    {2, text::kTileFailed},  {3, text::kTileFailed},
        {4, text::kTileStoring}, {5, text::kTileSending}, {6, text::kTileWaiting}, {7, text::kTileWaiting},
    };
    for (const auto& [n, words] : shown)
        EXPECT_EQ(state(slot_of(port(n))), words) << port(n);
    EXPECT_EQ(tile(slot_of(port(3)), TilePart::Next), std::string(text::kRefusedFlashWrite) + "\n" + text::kTileRemove);
    EXPECT_TRUE(tally_is(2, 2));
    EXPECT_EQ(drive::text(w, kIdShaMark), text::kStationShaMatches);

    const drive::Rect frame = drive::window_rect(w);
    EXPECT_LE(frame.width, 1366);
    EXPECT_LE(frame.height, 768);
    if (const char* folder = std::getenv("TOVAN_SCREENSHOTS")) {
        const std::string name = std::string("station-") + drive::backend_name() + ".png";
        EXPECT_EQ(drive::save_picture(w, (fs::path(folder) / name).string()), 0);
    }
}

}  // namespace
}  // namespace tovan::station_ui
