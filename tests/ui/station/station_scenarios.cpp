// The station window over the station engine, written once against the kit's
// test driver and run on every backend: devices of the bench
// (station_bench.h) are plugged in and taken out while the window runs the
// station. Every step waits on what the window shows; settling waits are held
// or passed by the test, never slept.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "res/station_texts.h"
#include "res/texts.h"
#include "settings/settings_file.h"
#include "station/exit_codes.h"
#include "station/port_wait.h"
#include "station/stop_request.h"
#include "text/text_fill.h"
#include "station_bench.h"
#include "tests/station/log_chain_check.h"
#include "tests/support/decimal_comma_locale.h"
#include "tests/support/file_bytes.h"
#include "tests/support/json_reader.h"
#include "tests/support/random_bytes.h"
#include "tests/ui/platform_differences.h"
#include "transfer/error_text.h"
#include "platform/system_error.h"
#include "transfer/protocol.h"
#include "transfer/sha256.h"
#include "ui/kit/dialog.h"
#include "ui/kit/testing/test_driver.h"
#include "ui/station/station_window.h"

namespace tovan::station_ui {
namespace {

namespace fs = std::filesystem;
namespace drive = kit::testing;

// A guard against a hang; never a speed requirement.
constexpr auto kGuard = std::chrono::seconds(60);

// The log's records of devices' ends: its started records left out.
std::vector<std::string> end_records(const fs::path& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.find(R"("outcome":"started")") == std::string::npos)
            lines.push_back(line);
    }
    return lines;
}

std::string utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

class StationWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bench.ready())
            GTEST_SKIP() << "no station bench: run by scripts/test-windows";
        fs::create_directories(dir);
        write_image(test::random_bytes(3000, 23));
        // The window's boxes are read and answered: questions with `answer`.
        drive::set_modal_handler([this](drive::Window box) {
            if (drive::kind_of(box) != drive::Kind::message_box)
                return;
            boxes.push_back(drive::read_box(box));
            const std::vector<int>& buttons = boxes.back().buttons;
            if (std::find(buttons.begin(), buttons.end(), kit::IDYES) != buttons.end())
                drive::answer_box(box, answer);
            else
                drive::accept_box(box);
        });
    }
    void TearDown() override
    {
        set_hold(false);
        window.reset();
        drive::set_modal_handler(nullptr);
        std::error_code ignored;
        if (in_dir)
            fs::current_path(was_in, ignored);
        fs::remove_all(dir, ignored);
    }

    void write_image(std::vector<std::uint8_t> bytes)
    {
        image = std::move(bytes);
        test::write_file(image_path, image);
        Sha256 sha;
        sha.update(image.data(), image.size());
        image_sha = sha.finish();
    }

    // The window with every device of the bench matched by pattern and
    // `named` watched by name, started at once as --start does unless
    // `start_at_once` is false. Settling
    // waits are held while `hold_settle`, and a stop cuts them short.
    void open(const std::string& expect = {}, const std::string& named = {})
    {
        StationSetup setup;
        setup.image = utf8(shown(image_path));
        setup.expect = expect;
        setup.ports = named;
        setup.match = bench.patterns();
        setup.log = utf8(shown(log_path));
        setup.roots = bench.roots();
        setup.start = start_at_once;
        window = std::make_unique<StationWindow>(layout, settings, setup);
        window->io().settle = [this](unsigned ms, const station::StopRequest& stop,
                                     const std::function<void(unsigned)>& tick) {
            tick(ms);
            // A stop reaches the wait through its request, which tells no
            // condition variable: the wait looks at it every few ms.
            std::unique_lock lock(mutex);
            while (hold_settle && !stop.requested())
                settle_changed.wait_for(lock, std::chrono::milliseconds(5));
        };
        window->io().next_poll = [](const station::StopRequest& stop) { return stop.wait_for(5); };
        if (clock)
            window->io().clock = clock;
        window->Create();
        w = drive::window_of(*window);
    }
    // A file as the window is given it: by its name alone once the test has
    // made its folder the current one, so that a picture shows no folder of
    // the machine it was taken on.
    fs::path shown(const fs::path& file) const
    {
        return in_dir ? file.filename() : file;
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
    // Every state the first slots' tiles pass through is recorded on the way.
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
    // The slot whose tile shows device n's port.
    std::size_t slot_of(unsigned n)
    {
        std::size_t slot = 0;
        EXPECT_TRUE(until([&] {
            for (slot = 0; slot < kMaxTiles; ++slot) {
                if (drive::item_shown(w, tile_item(slot, TilePart::Port)) &&
                    tile(slot, TilePart::Port) == bench.tile_name(n))
                    return true;
            }
            return false;
        })) << bench.tile_name(n);
        return slot;
    }
    bool until_state(std::size_t slot, TileState expected)
    {
        const std::string words = state_text(expected);
        const bool shown = until([&] { return state(slot) == words; });
        EXPECT_TRUE(shown) << "slot " << slot << " shows " << state(slot) << ", not " << words;
        return shown;
    }
    bool until_told_to_remove(std::size_t slot)
    {
        const bool told = until([&] { return tile(slot, TilePart::Next).find(text::kTileRemove) != std::string::npos; });
        EXPECT_TRUE(told) << "slot " << slot << " shows " << tile(slot, TilePart::Next);
        return told;
    }
    // The tally shows these counts (the rate after them is the clock's).
    bool tally_is(unsigned completed, unsigned failed, unsigned interrupted = 0)
    {
        const auto counts = [](const std::string& tally) { return tally.substr(0, tally.rfind("　")); };
        return counts(drive::text(w, kIdTally)) ==
               counts(fill_text(text::kStationTally, {std::to_string(completed), std::to_string(failed),
                                                      std::to_string(interrupted), "0"}));
    }
    std::string ask_stop(unsigned devices) { return fill_text(text::kStationAskStop, {std::to_string(devices)}); }
    std::string done_at() { return fill_text(text::kTileLast, {text::kTileDone, ""}); }

    test::StationBench bench;
    fs::path dir = fs::temp_directory_path() /
                   ("tovan-station-window-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::path image_path = dir / "fw.bin";
    bool start_at_once = true;
    bool in_dir = false;  // the test's folder is the current one
    fs::path was_in;      // the current folder before
    fs::path log_path = dir / "station.jsonl";
    std::vector<std::uint8_t> image;
    Sha256Digest image_sha{};
    SettingsFile settings{utf8(dir / "TovanStation.ini")};
    StationLayout layout;
    std::unique_ptr<StationWindow> window;
    drive::Window w;
    std::map<std::size_t, std::vector<std::string>> states;
    std::function<double()> clock;  // the station's, when set
    std::mutex mutex;
    std::condition_variable settle_changed;
    bool hold_settle = true;
    std::vector<drive::Box> boxes;  // every message box shown, in order
    int answer = kit::IDYES;        // to a question
};

TEST_F(StationWindowTest, DevicesPluggedOverTimeAreFlashedOnceEachAsTheirTilesShow)
{
    // Device 0 watched by name has its tile at once; the pattern's ports get
    // theirs as they appear.
    open({}, bench.port(0));
    ASSERT_TRUE(until([&] { return !drive::enabled(w, kIdStart) && drive::enabled(w, kIdStop); }));
    EXPECT_TRUE(drive::has_focus(w, kIdShaFull));
    ASSERT_TRUE(until_state(0, TileState::Waiting));
    EXPECT_EQ(tile(0, TilePart::Port), bench.tile_name(0));
    EXPECT_EQ(tile(0, TilePart::Next), text::kTileWaitingNext);
    EXPECT_FALSE(drive::item_shown(w, tile_item(1, TilePart::State)));
    const std::string hex = sha256_hex(image_sha);
    ASSERT_TRUE(until([&] { return drive::text(w, kIdShaFull) == hex; }));
    EXPECT_EQ(drive::text(w, kIdShaShort), hex.substr(0, 12));
    EXPECT_EQ(drive::text(w, kIdImageInfo), fill_text(text::kStationImageInfo, {"fw.bin", "3000"}));

    bench.plug(0);
    ASSERT_TRUE(until_state(0, TileState::Storing));
    EXPECT_NE(tile(0, TilePart::Next).find("あと 15 秒 (1/1)"), std::string::npos) << tile(0, TilePart::Next);
    // Its one block sent: the bar is full while the device stores.
    EXPECT_EQ(drive::progress_position(w, tile_item(0, TilePart::Bar)),
              drive::progress_upper(w, tile_item(0, TilePart::Bar)));
    set_hold(false);
    ASSERT_TRUE(until_told_to_remove(0));
    EXPECT_EQ(state(0), state_text(TileState::Done));
    EXPECT_EQ(tile(0, TilePart::Last).rfind(done_at(), 0), 0u);
    ASSERT_TRUE(until([&] { return tally_is(1, 0); }));
    EXPECT_EQ(bench.last_image(0), image);

    bench.unplug(0);
    ASSERT_TRUE(until_state(0, TileState::Waiting));
    EXPECT_EQ(tile(0, TilePart::Next), text::kTileWaitingNext);
    EXPECT_EQ(tile(0, TilePart::Last).rfind(done_at(), 0), 0u);
    EXPECT_EQ(states[0], (std::vector<std::string>{state_text(TileState::Waiting), state_text(TileState::Sending),
                                                    state_text(TileState::Storing), state_text(TileState::Done),
                                                    state_text(TileState::Waiting)}));

    // A second device in a slot of its own; a device put in the first slot
    // again is flashed in its turn.
    bench.plug(1);
    const std::size_t second = slot_of(1);
    EXPECT_EQ(second, 1u);
    ASSERT_TRUE(until_told_to_remove(second));
    bench.plug(0);
    ASSERT_TRUE(until([&] { return tally_is(3, 0); }))
        << drive::text(w, kIdTally) << "; slot 0: " << state(0) << " / " << tile(0, TilePart::Next) << " / "
        << tile(0, TilePart::Last) << "; downloads " << bench.downloads(0);
    ASSERT_TRUE(until_told_to_remove(0));
    EXPECT_EQ(bench.last_image(0), image);
    EXPECT_EQ(bench.last_image(1), image);
    EXPECT_EQ(bench.downloads(0), 1u);
    EXPECT_EQ(bench.downloads(1), 1u);
    EXPECT_EQ(end_records(log_path).size(), 3u);

    // The log's head, for the shift sheet: its last record and that line.
    const test::ReadLog log = test::read_log(test::file_text(log_path), false);
    EXPECT_EQ(log.faults, "");
    ASSERT_EQ(log.lines.size(), 6u);  // each device's started record and its end
    ASSERT_TRUE(until([&] {
        return drive::text(w, kIdLogHead) ==
               fill_text(text::kStationLogHead, {"6", test::line_sha256(log.lines.back())});
    })) << drive::text(w, kIdLogHead);

    // Closing a running station asks first, even with no device on the wire.
    drive::close(w);
    ASSERT_TRUE(until([&] { return drive::ended(w); }));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, text::kStationAskClose);
    EXPECT_EQ(end_records(log_path).size(), 3u);
}

// A port another program holds as it appears: the tile names the holder and
// says how long the station waits; once free, the device is flashed once.
TEST_F(StationWindowTest, APortHeldAsItAppearsNamesItsHolderThenIsFlashedOnceFree)
{
    open();
    if (!bench.plug_held(6, 4242, "ModemManager"))
        GTEST_SKIP() << "this bench cannot hold a port";
    const std::size_t slot = slot_of(6);
    const std::string busy =
        fill_text(text::kTilePortBusy, {" (pid 4242 ModemManager)", std::to_string(int(station::kBusyWaitSeconds))});
    ASSERT_TRUE(until([&] { return tile(slot, TilePart::Next) == busy; })) << tile(slot, TilePart::Next);
    EXPECT_EQ(bench.downloads(6), 0u);
    EXPECT_TRUE(end_records(log_path).empty());

    bench.release_holder(4242);
    ASSERT_TRUE(until_state(slot, TileState::Storing));
    set_hold(false);
    ASSERT_TRUE(until_told_to_remove(slot));
    EXPECT_EQ(state(slot), state_text(TileState::Done));
    EXPECT_TRUE(tally_is(1, 0));
    EXPECT_EQ(bench.last_image(6), image);
    EXPECT_EQ(bench.downloads(6), 1u);
    EXPECT_EQ(end_records(log_path).size(), 1u);
}

TEST_F(StationWindowTest, ARefusingDeviceShowsTheDevicesWordsAndCountsAsFailed)
{
    hold_settle = false;
    open();
    bench.plug(2);
    const std::size_t slot = slot_of(2);
    ASSERT_TRUE(until_told_to_remove(slot));
    EXPECT_EQ(state(slot), state_text(TileState::Failed));
    EXPECT_EQ(tile(slot, TilePart::Next), std::string(text::kRefusedCrc) + "\n" + text::kTileRemove);
    EXPECT_EQ(tile(slot, TilePart::Last).rfind(fill_text(text::kTileLast, {text::kTileFailed, ""}), 0), 0u);
    EXPECT_TRUE(until([&] { return tally_is(0, 1); }));
    EXPECT_TRUE(bench.last_image(2).empty());
}

// The window runs in the user's locale; its records are read by programs,
// and keep a point before their decimals in every locale.
TEST_F(StationWindowTest, RecordsKeepAPointBeforeTheirDecimalsUnderADecimalCommaLocale)
{
    test::DecimalComma locale;
    if (!locale.made())
        GTEST_SKIP() << "no decimal-comma locale can be made here";
    hold_settle = false;
    open();
    bench.plug(26);
    const std::size_t slot = slot_of(26);
    ASSERT_TRUE(until_told_to_remove(slot));
    EXPECT_EQ(state(slot), state_text(TileState::Done));
    const std::vector<std::string> records = end_records(log_path);
    ASSERT_EQ(records.size(), 1u);
    test::Json record;
    ASSERT_TRUE(test::JsonReader::parse(records[0], record)) << records[0];
    EXPECT_EQ(record["outcome"].string, "completed");
    EXPECT_GT(record["seconds"].number, 0) << records[0];
}

TEST_F(StationWindowTest, AnImageThatIsNotTheOneExpectedIsMarkedAndFlashesNothing)
{
    bench.plug(3);
    Sha256Digest other = image_sha;
    other[0] ^= 1;
    open(sha256_hex(other));
    // The port list shows the device present as the window opened.
    const std::vector<std::string> listed = drive::list_entries(w, kIdPorts);
    EXPECT_NE(std::find(listed.begin(), listed.end(), bench.list_entry(3)), listed.end());
    // The station refuses before any device and ends; the fields are usable again.
    ASSERT_TRUE(until([&] { return !window->running() && drive::enabled(w, kIdStart); }));
    EXPECT_FALSE(drive::enabled(w, kIdStop));
    EXPECT_TRUE(drive::has_focus(w, kIdStart));
    EXPECT_TRUE(drive::item_shown(w, kIdShaMark));
    EXPECT_EQ(drive::text(w, kIdShaMark), text::kStationShaDiffers);
    EXPECT_EQ(drive::text(w, kIdShaFull), sha256_hex(image_sha));
    EXPECT_EQ(drive::text(w, kIdNotice), text::kStationShaRefused);
    EXPECT_EQ(window->exit_status(), station::kExitImage);
    EXPECT_FALSE(drive::item_shown(w, tile_item(0, TilePart::State)));
    EXPECT_EQ(bench.downloads(3), 0u);
    EXPECT_TRUE(end_records(log_path).empty());

    // With the one expected typed in, the mark says so and the device is flashed.
    drive::type(w, kIdExpect, sha256_hex(image_sha));
    set_hold(false);
    drive::press(w, kIdStart);
    ASSERT_TRUE(until_told_to_remove(slot_of(3)));
    EXPECT_EQ(drive::text(w, kIdShaMark), text::kStationShaMatches);
    EXPECT_EQ(bench.last_image(3), image);
}

// The port list is read again each time it opens, and what is typed stays;
// each entry chosen adds its port to the field, which the station watches.
TEST_F(StationWindowTest, ThePortListShowsPortsPluggedSinceOpeningAndChosenEntriesJoinTheField)
{
    start_at_once = false;
    hold_settle = false;
    open({}, bench.port(16));
    // Device n's entry in the list as it is now, or -1.
    const auto entry_of = [&](unsigned n) {
        const std::vector<std::string> entries = drive::list_entries(w, kIdPorts);
        const auto at = std::find(entries.begin(), entries.end(), bench.list_entry(n));
        return at == entries.end() ? -1 : static_cast<int>(at - entries.begin());
    };
    EXPECT_EQ(entry_of(20), -1);
    bench.plug(20);
    bench.plug(21);
    EXPECT_EQ(entry_of(20), -1);

    drive::open_list(w, kIdPorts);
    const int first = entry_of(20);
    const int second = entry_of(21);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_EQ(drive::text(w, kIdPorts), bench.port(16));

    const std::string both = bench.port(16) + " " + bench.port(20) + " " + bench.port(21);
    const std::pair<int, std::string> choices[] = {
        {first, bench.port(16) + " " + bench.port(20)}, {second, both}, {first, both}};
    for (const auto& [entry, field] : choices) {
        drive::select_entry(w, kIdPorts, entry);
        EXPECT_EQ(drive::text(w, kIdPorts), field) << "entry " << entry;
    }

    // Watched by name only, both devices are flashed.
    drive::type(w, kIdMatch, "");
    drive::press(w, kIdStart);
    ASSERT_TRUE(until_told_to_remove(slot_of(20)));
    ASSERT_TRUE(until_told_to_remove(slot_of(21)));
    EXPECT_EQ(bench.last_image(20), image);
    EXPECT_EQ(bench.last_image(21), image);
    EXPECT_EQ(state(slot_of(16)), state_text(TileState::Waiting));
}

TEST_F(StationWindowTest, ClosingMidDownloadFinishesTheUnitWritesTheRecordThenCloses)
{
    write_image(test::random_bytes(150000, 7));  // two data blocks and a tail block
    open();
    bench.plug(4);
    const std::size_t slot = slot_of(4);
    // The start frame answered, block 1 goes on the wire.
    ASSERT_TRUE(until([&] { return drive::progress_position(w, tile_item(slot, TilePart::Bar)) >= 1; }));
    drive::close(w);
    // Still open, saying it is finishing, while the unit on the wire ends.
    drive::handle_events();
    EXPECT_TRUE(drive::visible(w));
    EXPECT_EQ(drive::text(w, kIdNotice), text::kStationFinishing);
    ASSERT_TRUE(until([&] { return drive::ended(w); }));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].text, ask_stop(1));
    EXPECT_FALSE(window->running());
    EXPECT_EQ(state(slot), state_text(TileState::Interrupted));
    EXPECT_EQ(tile(slot, TilePart::Next), std::string(text::kTileStopped) + "\n" + text::kTileRemove);
    const std::vector<std::string> records = end_records(log_path);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].find("\"outcome\":\"interrupted\""), std::string::npos) << records[0];
    EXPECT_NE(records[0].find("\"unit\":1,"), std::string::npos) << records[0];
    EXPECT_TRUE(bench.last_image(4).empty());
    // The device received the start frame and block 1 whole, and no more.
    EXPECT_EQ(bench.bytes_received(4), kFrameSize + kBlockWire);
}

// Stopped while a device stores what it was sent: its tile says to keep it
// powered until its lamp goes out, never to flash it again.
TEST_F(StationWindowTest, AStopWhileADeviceStoresTellsTheOperatorToKeepItPowered)
{
    write_image(test::random_bytes(3000, 6));
    open();
    bench.plug(7);
    const std::size_t slot = slot_of(7);
    ASSERT_TRUE(until_state(slot, TileState::Storing));
    drive::press(w, kIdStop);
    ASSERT_TRUE(until([&] { return !window->running(); }));
    EXPECT_EQ(tile(slot, TilePart::Next), std::string(text::kTileStoppedWhileStoring) + "\n" + text::kTileRemove);
    EXPECT_TRUE(tally_is(0, 0, 1));
    const std::vector<std::string> records = end_records(log_path);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].find("\"outcome\":\"interrupted\""), std::string::npos) << records[0];
}

// A forced log-off or shutdown mid-download stops the station; the device's
// record is written before the window lets the session go.
TEST_F(StationWindowTest, TheSessionsEndStopsTheStationAndWritesTheRecordFirst)
{
    if (!test::kSessionEndAsksTheWindow)
        GTEST_SKIP() << "the session's end does not ask a window here";
    write_image(test::random_bytes(150000, 8));
    open();
    bench.plug(23);
    const std::size_t slot = slot_of(23);
    ASSERT_TRUE(until([&] { return drive::progress_position(w, tile_item(slot, TilePart::Bar)) >= 1; }));
    EXPECT_FALSE(drive::query_end_session(w));
    drive::end_session(w);
    EXPECT_FALSE(window->running());
    const std::vector<std::string> records = end_records(log_path);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].find("\"outcome\":\"interrupted\""), std::string::npos) << records[0];
    ASSERT_TRUE(until([&] { return drive::ended(w); }));
}

// The engine never waits for the window: with the window's thread busy
// elsewhere, a device is flashed and its record written all the same, and
// the window shows it all once it handles its events again.
TEST_F(StationWindowTest, TheStationGoesOnWhileTheWindowHandlesNothing)
{
    hold_settle = false;
    open();
    bench.plug(5);
    const auto guard = std::chrono::steady_clock::now() + kGuard;
    while (end_records(log_path).empty() && std::chrono::steady_clock::now() < guard)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(end_records(log_path).size(), 1u);
    EXPECT_EQ(bench.last_image(5), image);
    ASSERT_TRUE(until_told_to_remove(slot_of(5)));
    EXPECT_EQ(state(slot_of(5)), state_text(TileState::Done));
    EXPECT_TRUE(tally_is(1, 0));
}

// A log that cannot be opened stops the station before any device, and the
// window says so in its own words, naming the log.
TEST_F(StationWindowTest, ALogThatCannotBeOpenedIsNamedAndNothingIsTaken)
{
    log_path = dir / "no such folder" / "line.jsonl";
    open();
    ASSERT_TRUE(until([&] { return !window->running() && drive::enabled(w, kIdStart); }));
    EXPECT_EQ(window->exit_status(), station::kExitLog);
    EXPECT_EQ(drive::text(w, kIdNotice), fill_text(text::kStationLogFailed, {utf8(log_path)}));
    EXPECT_FALSE(drive::item_shown(w, tile_item(0, TilePart::State)));
    // The cause in the system's words and code, in a box naming the log.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              fill_text(text::kStationLogFailedBox, {utf8(log_path), error_description(test::kNoFolderCode),
                                                     std::to_string(test::kNoFolderCode)}));
}

// A log on a full disk: the device whose start could not be recorded is
// sent nothing and its tile says so, every idle tile says the station takes no devices and why, and
// a box gives the system's reason.
TEST_F(StationWindowTest, ALogOnAFullDiskStopsTakingDevicesOnEveryTileAndSaysWhy)
{
    if (!*test::kFullDiskFile)
        GTEST_SKIP() << "no file here fails every write as a full disk does";
    hold_settle = false;
    log_path = test::kFullDiskFile;
    open({}, bench.port(16));
    const std::size_t idle = slot_of(16);
    bench.plug(19);
    const std::size_t slot = slot_of(19);
    ASSERT_TRUE(until([&] { return !window->running(); }));
    EXPECT_EQ(window->exit_status(), station::kExitLog);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, fill_text(text::kStationLogFailedBox,
                                       {test::kFullDiskFile, error_description(test::kFullDiskCode),
                                        std::to_string(test::kFullDiskCode)}));
    EXPECT_EQ(state(idle), state_text(TileState::Halted));
    EXPECT_EQ(tile(idle, TilePart::Next), text::kTileHaltedLog);
    // Its start could not be recorded: it was sent nothing, and says so.
    EXPECT_EQ(state(slot), state_text(TileState::Failed));
    EXPECT_EQ(tile(slot, TilePart::Next), std::string(text::kTileLogNotSent) + "\n" + text::kTileRemove);
    EXPECT_EQ(bench.downloads(19), 0u);
}

// The image gone after the station checked it: the device that finds it so
// fails, every idle tile says the station takes no devices and why, a box
// says the image must be put right and the station started again, and the
// station ends with the image's status.
TEST_F(StationWindowTest, AnImageGoneAfterTheStartStopsTakingDevicesOnEveryTileAndSaysWhy)
{
    // ENOENT, and ERROR_FILE_NOT_FOUND on Windows.
    constexpr int kNoFileCode = 2;
    hold_settle = false;
    open({}, bench.port(24));
    const std::size_t idle = slot_of(24);
    ASSERT_TRUE(until([&] { return !drive::text(w, kIdShaShort).empty(); }));
    fs::remove(image_path);
    bench.plug(25);
    const std::size_t slot = slot_of(25);
    ASSERT_TRUE(until([&] { return !window->running(); }));
    EXPECT_EQ(window->exit_status(), station::kExitImage);
    EXPECT_EQ(drive::text(w, kIdNotice), fill_text(text::kStationImageChanged, {utf8(image_path)}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              fill_text(text::kStationImageChangedBox,
                        {utf8(image_path), fill_text(text::kStationSystemError,
                                                     {error_description(kNoFileCode),
                                                      std::to_string(kNoFileCode)})}));
    EXPECT_EQ(state(idle), state_text(TileState::Halted));
    EXPECT_EQ(tile(idle, TilePart::Next), text::kTileHaltedImage);
    EXPECT_EQ(state(slot), state_text(TileState::Failed));
    EXPECT_NE(tile(slot, TilePart::Next).find(text::kTileRemove), std::string::npos);
    EXPECT_EQ(bench.downloads(25), 0u);
}

// No key stops the line by itself: Enter (a barcode scanner's) presses
// nothing, Esc and Stop ask with No as the default. A device stopped
// mid-way is not sent the image again when the station restarts: it waits
// to be taken out, and is flashed when put in again.
TEST_F(StationWindowTest, NoSingleKeyStopsTheLineAndARestartWaitsForTheDeviceLeftMidWay)
{
    write_image(test::random_bytes(150000, 9));
    answer = kit::IDNO;
    open({}, bench.port(17));
    const std::size_t idle = slot_of(17);
    bench.plug(18);
    const std::size_t slot = slot_of(18);
    ASSERT_TRUE(until([&] { return drive::progress_position(w, tile_item(slot, TilePart::Bar)) >= 1; }));

    drive::key(w, drive::Key::enter);
    EXPECT_TRUE(window->running());
    EXPECT_TRUE(boxes.empty());
    drive::key(w, drive::Key::escape);
    drive::press(w, kIdStop);
    EXPECT_TRUE(window->running());
    EXPECT_TRUE(drive::visible(w));
    ASSERT_EQ(boxes.size(), 2u);
    for (const drive::Box& box : boxes) {
        EXPECT_EQ(box.text, ask_stop(1));
        EXPECT_EQ(box.icon, drive::Icon::question);
        EXPECT_EQ(box.default_button, kit::IDNO);
    }

    answer = kit::IDYES;
    drive::press(w, kIdStop);
    ASSERT_TRUE(until([&] { return !window->running(); }));
    EXPECT_EQ(state(slot), state_text(TileState::Interrupted));
    EXPECT_EQ(state(idle), state_text(TileState::Halted));
    EXPECT_EQ(tile(idle, TilePart::Next), text::kTileHaltedStopped);
    EXPECT_TRUE(tally_is(0, 0, 1));
    ASSERT_EQ(end_records(log_path).size(), 1u);

    // Started again with the device still in: it is to be taken out first,
    // and is never sent the image meanwhile.
    set_hold(false);
    states.clear();
    drive::press(w, kIdStart);
    ASSERT_TRUE(until([&] { return window->running(); }));
    ASSERT_TRUE(until_told_to_remove(slot_of(18)));
    EXPECT_EQ(states[slot_of(18)], std::vector<std::string>{state_text(TileState::Waiting)});
    bench.unplug(18);
    ASSERT_TRUE(until([&] { return tile(slot_of(18), TilePart::Next) == text::kTileWaitingNext; }));
    EXPECT_EQ(end_records(log_path).size(), 1u);
    // Put in again, it is sent the image.
    bench.plug(18);
    ASSERT_TRUE(until_told_to_remove(slot_of(18)));
    EXPECT_EQ(end_records(log_path).size(), 2u);
    if (test::kPlugInResetsTheDevice) {
        EXPECT_EQ(state(slot_of(18)), state_text(TileState::Done));
        EXPECT_EQ(bench.last_image(18), image);
    }
}

// An image of no bytes is sent as any other, but the window warns of it.
TEST_F(StationWindowTest, AnEmptyImageIsWarnedOf)
{
    write_image({});
    open();
    ASSERT_TRUE(until([&] { return drive::item_shown(w, kIdShaMark); }));
    EXPECT_EQ(drive::text(w, kIdShaMark), text::kStationEmptyMark);
}

TEST_F(StationWindowTest, SettingsThatCannotBeWrittenAreToldOnceWithTheFolder)
{
    const fs::path ini = dir / "TovanStation.ini";
    test::write_file(ini, {'[', 'X', ']', '\n'});
    // Read-only: the mode's write bits on POSIX, the attribute on Windows.
    const auto writable = fs::status(ini).permissions();
    fs::permissions(ini, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::vector<std::string> texts;
    drive::set_modal_handler([&](drive::Window box) {
        if (drive::kind_of(box) == drive::Kind::message_box)
            texts.push_back(drive::read_box(box).text);
    });
    // A log that cannot be opened ends each run at once: the fields are
    // saved at both starts and at the close.
    log_path = dir / "no such folder" / "line.jsonl";
    open();
    ASSERT_TRUE(until([&] { return !window->running() && drive::enabled(w, kIdStart); }));
    drive::press(w, kIdStart);
    ASSERT_TRUE(until([&] { return !window->running() && drive::enabled(w, kIdStart); }));
    drive::key(w, drive::Key::escape);
    EXPECT_TRUE(until([&] { return drive::ended(w); }));
    drive::set_modal_handler(nullptr);
    const std::string told = format_error(text::kSettingsNotSaved, test::kReadOnlyFileCode) + utf8(dir);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), told), 1) << texts.size() << " boxes";
    fs::permissions(ini, writable);
    EXPECT_EQ(test::file_text(ini), "[X]\n");
}

// Eight slots in every state at once, as an operator sees them on a line
// PC's 1366x768 screen; with TOVAN_SCREENSHOTS=DIR the window is saved as
// DIR/station-qt.png (station-windows.png with the Win32 backend).
// A tile for every port watched: more ports named than there are tiles are
// refused before anything is flashed; with every tile taken, a device under
// the pattern is named on the notice line and never flashed.
TEST_F(StationWindowTest, PortsPastTheLastTileAreRefusedOrNamedAndNeverFlashed)
{
    // Named ports that never appear, in the test's folder: no other test's.
    was_in = fs::current_path();
    fs::current_path(dir);
    in_dir = true;
    const auto named = [](std::size_t count) {
        std::string ports;
        for (std::size_t n = 0; n < count; ++n)
            ports += (n == 0 ? "p" : " p") + std::to_string(n);
        return ports;
    };
    open({}, named(kMaxTiles + 1));
    ASSERT_TRUE(until([&] { return !window->running() && drive::enabled(w, kIdStart); }));
    EXPECT_EQ(window->exit_status(), station::kExitUsage);
    EXPECT_EQ(drive::text(w, kIdNotice), fill_text(text::kStationTooManyPorts, {std::to_string(kMaxTiles)}));
    EXPECT_FALSE(drive::item_shown(w, tile_item(0, TilePart::State)));

    window.reset();
    open({}, named(kMaxTiles));
    bench.plug(22);
    const std::string beyond =
        fill_text(text::kStationBeyondLimit, {std::to_string(kMaxTiles), bench.port(22)});
    ASSERT_TRUE(until([&] { return drive::text(w, kIdNotice) == beyond; })) << drive::text(w, kIdNotice);
    EXPECT_TRUE(drive::item_shown(w, tile_item(kMaxTiles - 1, TilePart::State)));
    std::string last = "p";
    last += std::to_string(kMaxTiles - 1);
    EXPECT_EQ(tile(kMaxTiles - 1, TilePart::Port), last);
    EXPECT_EQ(bench.downloads(22), 0U);
}

TEST_F(StationWindowTest, EightSlotsInMixedStatesFitALinePcScreen)
{
    // A minute passes at every look at the clock: a rate as a line sees it.
    // The count lives as long as the clock: the engine still reads it while
    // the window closes, after this body has returned.
    auto minutes = std::make_shared<std::atomic<int>>(0);
    clock = [minutes] { return 60.0 * (*minutes)++; };
    was_in = fs::current_path();
    fs::current_path(dir);
    in_dir = true;
    open(sha256_hex(image_sha), bench.port(16) + " " + bench.port(17));
    // Done and taken out; done and waiting to be taken out.
    for (unsigned n : {10u, 11u}) {
        bench.plug(n);
        const std::size_t slot = slot_of(n);
        ASSERT_TRUE(until_state(slot, TileState::Storing));
        set_hold(false);
        ASSERT_TRUE(until_told_to_remove(slot));
        set_hold(true);
    }
    bench.unplug(10);
    ASSERT_TRUE(until_state(slot_of(10), TileState::Waiting));
    // Two refusals, in the device's words.
    bench.plug(12);
    bench.plug(13);
    ASSERT_TRUE(until_told_to_remove(slot_of(12)));
    ASSERT_TRUE(until_told_to_remove(slot_of(13)));
    // Storing, with its countdown; sending, paced so that it is seen.
    bench.plug(14);
    ASSERT_TRUE(until_state(slot_of(14), TileState::Storing));
    bench.plug(15);
    ASSERT_TRUE(until_state(slot_of(15), TileState::Sending));

    const std::vector<std::pair<unsigned, TileState>> shown = {
        {10, TileState::Waiting}, {11, TileState::Done},    {12, TileState::Failed},  {13, TileState::Failed},
        {14, TileState::Storing}, {15, TileState::Sending}, {16, TileState::Waiting}, {17, TileState::Waiting},
    };
    for (const auto& [n, expected] : shown)
        EXPECT_EQ(state(slot_of(n)), state_text(expected)) << bench.tile_name(n);
    EXPECT_EQ(tile(slot_of(13), TilePart::Next), std::string(text::kRefusedFlashWrite) + "\n" + text::kTileRemove);
    EXPECT_TRUE(tally_is(2, 2));
    EXPECT_EQ(drive::text(w, kIdShaMark), text::kStationShaMatches);

    const drive::Rect frame = drive::window_rect(w);
    EXPECT_TRUE(drive::visible(w));
    EXPECT_LE(frame.width, 1366);
    EXPECT_LE(frame.height, 768);
    if (const char* folder = std::getenv("TOVAN_SCREENSHOTS"); folder && *folder) {
        const std::string name = std::string("station-") + drive::backend_name() + ".png";
        EXPECT_EQ(drive::save_picture(w, utf8(fs::path(folder) / name)), 0);
    }
}

}  // namespace
}  // namespace tovan::station_ui
