// The station engine driven directly, as a window drives it: simulated devices
// on real pseudo-terminals are plugged into a fake device tree and taken out
// again, and every event the engine sends is kept by a recording observer.
// Settling waits are recorded, not slept.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>

#include "platform/port_claim.h"
#include "platform/program_path.h"
#include "res/texts.h"
#include "station/exit_codes.h"
#include "station/station.h"
#include "tests/station/log_chain_check.h"
#include "tests/support/fake_ports.h"
#include "tests/support/file_bytes.h"
#include "tests/support/json_reader.h"
#include "tests/support/random_bytes.h"
#include "tests/support/serving_device.h"
#include "text/text_fill.h"

namespace tovan::station {
namespace {

namespace fs = std::filesystem;

// A guard against a hang; never a speed requirement.
constexpr auto kGuard = std::chrono::seconds(60);

// Every event, in the order the observer was called.
class Recorder : public StationObserver {
public:
    void notify(const StationEvent& event) override
    {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
        changed_.notify_all();
    }

    // Waits until `found` holds for the events so far; false on the guard.
    bool wait(const std::function<bool(const std::vector<StationEvent>&)>& found)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kGuard, [&] { return found(events_); });
    }
    std::vector<StationEvent> events()
    {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<StationEvent> events_;
};

// The slot an event concerns, if it concerns one.
std::optional<std::size_t> slot_of(const StationEvent& event)
{
    return std::visit(
        [](const auto& e) -> std::optional<std::size_t> {
            if constexpr (requires { e.slot; })
                return e.slot;
            else
                return std::nullopt;
        },
        event);
}

const char* kind_of(const StationEvent& event)
{
    static const char* const names[] = {"image-checked", "image-failed", "ports-refused", "added",
                                        "plugged",       "progress",     "settling",      "message",
                                        "finished",      "remove",       "removed",       "tally",
                                        "notice",        "stopping",     "ended"};
    static_assert(std::size(names) == std::variant_size_v<StationEvent>);
    return names[event.index()];
}

// The kinds of `slot`'s events in order, a run of one kind told once.
std::vector<std::string> story_of(const std::vector<StationEvent>& events, std::size_t slot)
{
    std::vector<std::string> story;
    for (const StationEvent& event : events) {
        if (slot_of(event) == slot && (story.empty() || story.back() != kind_of(event)))
            story.push_back(kind_of(event));
    }
    return story;
}

// The notices of one kind, in order.
std::vector<event::Notice> notices(const std::vector<StationEvent>& events, event::Notice::About about)
{
    std::vector<event::Notice> found;
    for (const StationEvent& e : events) {
        const auto* notice = std::get_if<event::Notice>(&e);
        if (notice && notice->about == about)
            found.push_back(*notice);
    }
    return found;
}

template <class Event>
std::size_t count(const std::vector<StationEvent>& events)
{
    return std::count_if(events.begin(), events.end(),
                         [](const StationEvent& e) { return std::holds_alternative<Event>(e); });
}

// The finished event of `slot`, once it came.
const event::Finished* finished(const std::vector<StationEvent>& events, std::size_t slot)
{
    for (const StationEvent& event : events) {
        const auto* e = std::get_if<event::Finished>(&event);
        if (e && e->slot == slot)
            return e;
    }
    return nullptr;
}

class StationEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir);
        test::write_file(image_path, image);
        config.image = image_path;
        config.matches = {DeviceMatch{ports.dev("ttyUSB*"), {}}};
        config.roots = ports.roots();
        config.version = "9.8.7";
    }
    void TearDown() override
    {
        stop.request(kExitInterrupted);
        if (runner.joinable())
            runner.join();
        fs::remove_all(dir);
    }

    // Plugs a simulated device in as ttyUSB`n`, paced at `baud` when not 0.
    test::ServingDevice& plug(unsigned n, std::map<unsigned, sim::Fault> faults = {}, unsigned baud = 0)
    {
        test::ServingDevice& device = devices[n];
        sim::SimConfig sim;
        sim.faults = std::move(faults);
        sim.baud = baud;
        sim.keep_serving = true;
        sim.keep_image = true;
        sim.idle_ms = 200;
        EXPECT_EQ(device.start(sim), 0);
        ports.add_usb(name(n), "0403", "6001", "SN" + std::to_string(n), "ftdi_sio", bus_port(n),
                      device->slave_path());
        return device;
    }
    void unplug(unsigned n)
    {
        ports.remove_usb(name(n), "SN" + std::to_string(n), bus_port(n));
        devices[n].stop();
    }
    static std::string name(unsigned n) { return "ttyUSB" + std::to_string(n); }
    static std::string bus_port(unsigned n) { return "1-" + std::to_string(n + 1); }

    void start() { start(recorder); }
    void start(StationObserver& observer) { runner = run(stop, observer, status); }
    // A station over `config` on a thread of its own, as a front end runs it.
    std::thread run(StopRequest& until, StationObserver& observer, int& exit_status)
    {
        return std::thread([this, &until, &observer, &exit_status] {
            StationIo io;
            io.settle = [this](unsigned ms, const StopRequest&, const std::function<void(unsigned)>& tick) {
                settled += ms;
                tick(ms);
            };
            io.next_poll = [](const StopRequest& s) { return s.wait_for(2); };
            exit_status = run_station(config, io, until, observer);
        });
    }
    int finish()
    {
        stop.request(kExitInterrupted);
        runner.join();
        return status;
    }
    // The slot the station gave ttyUSB`n`, once it has one.
    std::size_t slot_of_device(unsigned n)
    {
        std::size_t slot = 0;
        EXPECT_TRUE(recorder.wait([&](const std::vector<StationEvent>& events) {
            for (const StationEvent& event : events) {
                const auto* e = std::get_if<event::SlotAdded>(&event);
                if (e && e->port == ports.dev(name(n))) {
                    slot = e->slot;
                    return true;
                }
            }
            return false;
        }));
        return slot;
    }
    bool wait_for_finished(std::size_t slot)
    {
        return recorder.wait([&](const auto& events) { return finished(events, slot) != nullptr; });
    }

    fs::path dir = fs::temp_directory_path() / ("tovan-station-engine-" + std::to_string(::getpid()));
    std::string image_path = (dir / "image.bin").string();
    const std::vector<std::uint8_t> image = test::random_bytes(150000, 9);  // two data blocks and a tail
    test::FakePorts ports;
    std::map<unsigned, test::ServingDevice> devices;
    StationConfig config;
    StopRequest stop;
    Recorder recorder;
    std::atomic<unsigned> settled{0};
    std::thread runner;
    int status = -1;
};

TEST_F(StationEngineTest, EachSlotTellsItsDeviceFromPlugInToRemovalInOrder)
{
    start();
    plug(0);
    plug(1, {{2, sim::Fault{sim::Fault::Kind::Refuse, 2}}});
    const std::size_t completing = slot_of_device(0), refusing = slot_of_device(1);
    ASSERT_TRUE(wait_for_finished(completing));
    ASSERT_TRUE(wait_for_finished(refusing));
    unplug(0);
    ASSERT_TRUE(recorder.wait([&](const auto& events) {
        return std::any_of(events.begin(), events.end(), [&](const StationEvent& e) {
            return std::holds_alternative<event::Removed>(e) && slot_of(e) == completing;
        });
    }));
    EXPECT_EQ(finish(), kExitInterrupted);

    const std::vector<StationEvent> events = recorder.events();
    using Story = std::vector<std::string>;
    // The settling wait ticks between the blocks and the completion.
    EXPECT_EQ(story_of(events, completing), (Story{"added", "plugged", "progress", "settling", "progress",
                                                   "finished", "remove", "removed"}));
    // The refusal is the device's own message, among its progress.
    EXPECT_EQ(story_of(events, refusing), (Story{"added", "plugged", "progress", "finished", "remove"}));
    EXPECT_TRUE(finished(events, completing)->result.completed());
    const event::Finished& refused = *finished(events, refusing);
    EXPECT_EQ(refused.result.outcome.result, DownloadResult::Refused);
    EXPECT_FALSE(refused.result.outcome.message.empty());
    EXPECT_FALSE(refused.hint.empty());
    EXPECT_EQ(devices[0]->last_image(), image);

    // The image was checked first; the station told of its stop and ended last.
    const auto* checked = std::get_if<event::ImageChecked>(&events.front());
    ASSERT_NE(checked, nullptr);
    EXPECT_EQ(checked->name, "image.bin");
    EXPECT_EQ(checked->length, image.size());
    EXPECT_TRUE(checked->matches);
    EXPECT_EQ(count<event::Stopping>(events), 1U);
    const auto* ended = std::get_if<event::Ended>(&events.back());
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(ended->exit_status, kExitInterrupted);
    EXPECT_EQ(ended->tally.completed, 1U);
    EXPECT_EQ(ended->tally.failed, 1U);
    // The tally was told at the start and as each device ended.
    EXPECT_EQ(count<event::TallyChanged>(events), 3U);
    EXPECT_EQ(settled, 15000U);
}

// Hands every event on to the recorder, but dwells on the first device's
// tally, as a front end busy drawing would, until the other device has ended
// and its tally has come or a second has passed. Keeps the tallies in the
// order it finished handling them: the last is what a front end shows.
class DwellingObserver : public StationObserver {
public:
    explicit DwellingObserver(Recorder& recorder) : recorder_(recorder) {}

    void notify(const StationEvent& event) override
    {
        recorder_.notify(event);
        std::unique_lock lock(mutex_);
        if (std::holds_alternative<event::Finished>(event))
            ++finished_;
        const auto* tally = std::get_if<event::TallyChanged>(&event);
        if (tally && tally->tally.completed + tally->tally.failed > 0) {
            if (++tallies_ == 1) {
                changed_.wait_for(lock, kGuard, [&] { return finished_ == 2; });
                changed_.wait_for(lock, std::chrono::seconds(1), [&] { return tallies_ == 2; });
            }
            handled_.push_back(tally->tally);
        }
        changed_.notify_all();
    }
    std::vector<Tally> handled()
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, kGuard, [&] { return handled_.size() == 2; });
        return handled_;
    }

private:
    Recorder& recorder_;
    std::mutex mutex_;
    std::condition_variable changed_;
    unsigned finished_ = 0;
    unsigned tallies_ = 0;
    std::vector<Tally> handled_;
};

// A name pattern wide enough to take a PC's own port says so once for that
// port, however often the listing is read; a USB device it takes is no news.
TEST_F(StationEngineTest, APatternThatTakesAPortWithoutUsbSaysSoOnce)
{
    config.matches = {DeviceMatch{ports.dev("tty*"), {}}};
    ports.add_plain("ttyS4", "serial");
    start();
    plug(0);
    ASSERT_TRUE(wait_for_finished(slot_of_device(0)));
    // The listing changes, and is read again.
    plug(1);
    ASSERT_TRUE(wait_for_finished(slot_of_device(1)));
    finish();

    std::vector<event::Notice> notices;
    for (const StationEvent& e : recorder.events()) {
        if (const auto* notice = std::get_if<event::Notice>(&e))
            notices.push_back(*notice);
    }
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].about, event::Notice::About::MatchNotUsb);
    EXPECT_EQ(notices[0].port, ports.dev("ttyS4"));
    EXPECT_EQ(notices[0].pattern, ports.dev("tty*"));
    EXPECT_NE(notices[0].text.find("usb:VID:PID"), std::string::npos) << notices[0].text;
}

// A pattern or selector with no port when the station starts is named, as
// a typing mistake would be; one that has its port is not.
TEST_F(StationEngineTest, APatternOrSelectorWithNoPortAtTheStartIsNamed)
{
    DeviceMatch by_usb;
    ASSERT_EQ(parse_match("usb:1234:5678:SN9", by_usb), 0);
    config.matches = {DeviceMatch{ports.dev("ttyUSB*"), {}}, by_usb, DeviceMatch{ports.dev("ttyS?"), {}}};
    ports.add_plain("ttyS4", "serial");
    const auto unmatched = [](const std::vector<StationEvent>& events) {
        std::vector<std::string> named;
        for (const StationEvent& e : events) {
            const auto* notice = std::get_if<event::Notice>(&e);
            if (notice && notice->about == event::Notice::About::MatchesNothing)
                named.push_back(notice->pattern);
        }
        return named;
    };
    start();
    ASSERT_TRUE(recorder.wait([&](const auto& events) { return unmatched(events).size() == 2; }));
    // A device under the pattern is taken all the same, and nothing more is said.
    plug(0);
    ASSERT_TRUE(wait_for_finished(slot_of_device(0)));
    finish();
    EXPECT_EQ(unmatched(recorder.events()), (std::vector<std::string>{ports.dev("ttyUSB*"), "usb:1234:5678:SN9"}));
}

TEST_F(StationEngineTest, TwoDevicesEndingTogetherLeaveTheTallyCountingBoth)
{
    DwellingObserver observer(recorder);
    start(observer);
    plug(0);
    plug(1, {{2, sim::Fault{sim::Fault::Kind::Refuse, 2}}});
    const std::vector<Tally> handled = observer.handled();
    EXPECT_EQ(finish(), kExitInterrupted);

    ASSERT_EQ(handled.size(), 2U);
    EXPECT_EQ(handled[0].completed + handled[0].failed, 1U);
    EXPECT_EQ(handled[1].completed, 1U);
    EXPECT_EQ(handled[1].failed, 1U);
}

// Hands every event on to the recorder, but holds the first device's tally,
// as a front end slow to draw it would, until another device has ended.
class TallyHolder : public StationObserver {
public:
    explicit TallyHolder(Recorder& recorder) : recorder_(recorder) {}

    void notify(const StationEvent& event) override
    {
        recorder_.notify(event);
        std::unique_lock lock(mutex_);
        if (std::holds_alternative<event::Finished>(event))
            ++finished_;
        const auto* tally = std::get_if<event::TallyChanged>(&event);
        if (tally && tally->tally.completed == 1 && !holding_) {
            holding_ = true;
            changed_.notify_all();
            other_ended_ = changed_.wait_for(lock, kGuard, [&] { return finished_ == 2; });
        }
        changed_.notify_all();
    }
    bool wait_holding()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kGuard, [&] { return holding_; });
    }
    // Whether another device ended while the tally was held.
    bool other_ended()
    {
        std::unique_lock lock(mutex_);
        return other_ended_;
    }

private:
    Recorder& recorder_;
    std::mutex mutex_;
    std::condition_variable changed_;
    unsigned finished_ = 0;
    bool holding_ = false;
    bool other_ended_ = false;
};

// A device plugged in while a front end is still busy with another's tally
// is sent the image and ends all the same.
TEST_F(StationEngineTest, ASlowTallyHoldsUpNoOtherDevice)
{
    TallyHolder observer(recorder);
    start(observer);
    plug(0);
    EXPECT_TRUE(observer.wait_holding());
    plug(1);
    const std::size_t slot = slot_of_device(1);
    EXPECT_TRUE(wait_for_finished(slot));
    // Ended before the observer goes, whatever came of the waits.
    EXPECT_EQ(finish(), kExitInterrupted);
    EXPECT_TRUE(observer.other_ended());
    const std::vector<StationEvent> events = recorder.events();
    const event::Finished* done = finished(events, slot);
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(done->result.completed());
}

// udev makes the node before sysfs and the links tell everything about the
// adapter: a serial number the listing learns after the device was taken is
// the same device, not another one put in its place.
TEST_F(StationEngineTest, ASerialNumberLearnedAfterThePlugInIsTheSameDevice)
{
    start();
    test::ServingDevice& device = devices[0];
    sim::SimConfig sim;
    sim.baud = 460800;  // on the wire long enough for the listing to change under it
    sim.keep_serving = true;
    sim.keep_image = true;
    ASSERT_EQ(device.start(sim), 0);
    ports.add_usb(name(0), "0403", "6001", "", "ftdi_sio", bus_port(0), device->slave_path());
    const std::size_t slot = slot_of_device(0);
    ASSERT_TRUE(recorder.wait([&](const auto& events) {
        return std::any_of(events.begin(), events.end(), [&](const StationEvent& e) {
            return std::holds_alternative<event::Plugged>(e) && slot_of(e) == slot;
        });
    }));
    test::write_file(fs::path(ports.roots().sysfs) / "devices" / "pci0000:00" / "usb1" / bus_port(0) / "serial",
                     std::vector<std::uint8_t>{'S', 'N', '0'});
    fs::create_symlink("../../" + name(0), fs::path(ports.roots().dev) / "serial" / "by-id" / "usb-FTDI-SN0-if00-port0");
    ASSERT_TRUE(wait_for_finished(slot));
    const std::vector<StationEvent> events = recorder.events();
    EXPECT_TRUE(finished(events, slot)->result.completed()) << finished(events, slot)->result.message;
    EXPECT_EQ(count<event::Plugged>(events), 1U);
    EXPECT_EQ(device->last_image(), image);
    EXPECT_EQ(finish(), kExitInterrupted);
}

TEST_F(StationEngineTest, AStopMidDownloadFinishesTheUnitAndWritesItsRecordBeforeTheEnd)
{
    config.log = (dir / "devices.jsonl").string();
    start();
    test::ServingDevice& device = plug(0, {}, 460800);
    const std::size_t slot = slot_of_device(0);
    ASSERT_TRUE(device.wait_received_more_than(8, 60000));
    EXPECT_EQ(finish(), kExitInterrupted);

    const std::vector<StationEvent> events = recorder.events();
    const event::Finished* done = finished(events, slot);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->result.outcome.result, DownloadResult::Interrupted);
    EXPECT_EQ(done->result.unit, 1U);  // the block on the wire was answered
    // Stopping, then the device's end, then the station's.
    const auto at = [&](auto pred) { return std::find_if(events.begin(), events.end(), pred) - events.begin(); };
    EXPECT_LT(at([](const StationEvent& e) { return std::holds_alternative<event::Stopping>(e); }),
              at([](const StationEvent& e) { return std::holds_alternative<event::Finished>(e); }));
    ASSERT_TRUE(std::holds_alternative<event::Ended>(events.back()));
    EXPECT_EQ(std::get<event::Ended>(events.back()).tally.failed, 1U);

    // Its started record, then its end; the head after its end, and at the
    // station's end, is that last line.
    const test::ReadLog log = test::read_log(test::file_text(dir / "devices.jsonl"), false);
    EXPECT_EQ(log.faults, "");
    ASSERT_EQ(log.records.size(), 2U);
    EXPECT_EQ(log.records[0].at("outcome"), "started");
    const auto& record = log.records[1];
    EXPECT_EQ(record.at("outcome"), "interrupted");
    EXPECT_EQ(record.at("exit"), "130");
    EXPECT_EQ(record.at("serial"), "SN0");
    EXPECT_EQ(record.at("started"), "1");
    EXPECT_EQ(done->result.start_record, 1U);
    for (const LogHead& head : {done->log_head, std::get<event::Ended>(events.back()).log_head}) {
        EXPECT_EQ(head.seq, 2U);
        EXPECT_EQ(head.sha256, test::line_sha256(log.lines[1]));
    }
}

TEST_F(StationEngineTest, AnImageOtherThanTheOneExpectedIsShownAndNoDeviceIsSentIt)
{
    plug(0);
    config.expected = Sha256Digest{};
    start();
    runner.join();
    EXPECT_EQ(status, kExitImage);

    // The image checked, its refusal, and the end, told as any end is.
    const std::vector<StationEvent> events = recorder.events();
    ASSERT_EQ(events.size(), 3U);
    EXPECT_EQ(std::get<event::Ended>(events[2]).exit_status, kExitImage);
    const auto* checked = std::get_if<event::ImageChecked>(&events[0]);
    ASSERT_NE(checked, nullptr);
    EXPECT_FALSE(checked->matches);
    EXPECT_EQ(checked->expected, Sha256Digest{});
    EXPECT_NE(checked->sha256, Sha256Digest{});
    const auto* failed = std::get_if<event::ImageFailed>(&events[1]);
    ASSERT_NE(failed, nullptr);
    EXPECT_NE(failed->message.find(sha256_hex(checked->sha256)), std::string::npos);
    EXPECT_TRUE(devices[0]->records().empty());
}

// Two stations on one port, as two windows or a window and the command line
// started on one line PC: the first flashes the device, the second names it
// and leaves the port out. Once the first ends the second takes the port up,
// and sends the image only to a device put in after the one left there.
TEST_F(StationEngineTest, TwoStationsOnOnePortFlashItsDeviceOnceAndTheSecondNamesTheFirst)
{
    config.matches.clear();
    config.ports = {ports.dev(name(0))};
    plug(0);
    start();
    ASSERT_TRUE(recorder.wait([](const auto& events) { return count<event::Plugged>(events) == 1; }));

    Recorder second;
    StopRequest second_stop;
    int second_status = -1;
    std::thread second_runner = run(second_stop, second, second_status);
    ASSERT_TRUE(second.wait([](const auto& events) { return !notices(events, event::Notice::About::PortHeld).empty(); }));
    ASSERT_TRUE(wait_for_finished(0));
    EXPECT_TRUE(finished(recorder.events(), 0)->result.completed());
    const event::Notice held = notices(second.events(), event::Notice::About::PortHeld).front();
    EXPECT_EQ(held.port, ports.dev(name(0)));
    EXPECT_EQ(held.holder.pid, ::getpid());
    EXPECT_EQ(held.holder.command, program_name(program_path()));
    EXPECT_NE(held.text.find(ports.dev(name(0))), std::string::npos) << held.text;
    EXPECT_NE(held.text.find("pid " + std::to_string(::getpid())), std::string::npos) << held.text;
    EXPECT_EQ(finish(), kExitInterrupted);

    // Taken up, the device left in waits to be taken out; the next is sent the image.
    ASSERT_TRUE(second.wait([](const auto& events) { return count<event::SlotAdded>(events) == 1; }));
    EXPECT_EQ(devices[0]->records().size(), 1U);
    unplug(0);
    ASSERT_TRUE(second.wait([](const auto& events) { return count<event::Removed>(events) == 1; }));
    plug(0);
    ASSERT_TRUE(second.wait([](const auto& events) { return finished(events, 0) != nullptr; }));
    second_stop.request(kExitInterrupted);
    second_runner.join();
    EXPECT_EQ(second_status, kExitInterrupted);
    const std::vector<StationEvent> events = second.events();
    EXPECT_TRUE(finished(events, 0)->result.completed());
    const std::vector<std::string> story = story_of(events, 0);
    // Told to be taken out as it is taken up, before any plug-in.
    ASSERT_GE(story.size(), 4U);
    EXPECT_EQ(std::vector<std::string>(story.begin(), story.begin() + 4),
              (std::vector<std::string>{"added", "remove", "removed", "plugged"}));
    EXPECT_EQ(notices(events, event::Notice::About::PortHeld).size(), 1U);

    // Both ended: the port is no one's.
    PortClaim claim;
    Failure failure;
    EXPECT_EQ(claim.claim(ports.dev(name(0)), failure), 0) << failure.code;
}

// A window with 32 tiles: 33 ports named are refused before anything is
// flashed; a matched port past the last slot is told once and never flashed.
TEST_F(StationEngineTest, PortsPastTheSlotsThereAreAreRefusedOrLeftUnwatched)
{
    config.max_slots = 32;
    config.matches.clear();
    for (unsigned n = 0; n < 33; ++n)
        config.ports.push_back(ports.dev("ttyACM" + std::to_string(n)));
    plug(0);
    start();
    runner.join();
    EXPECT_EQ(status, kExitUsage);
    std::vector<StationEvent> events = recorder.events();
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(std::get<event::Ended>(events[1]).exit_status, kExitUsage);
    const auto* refused = std::get_if<event::PortsRefused>(&events[0]);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->limit, 32U);
    EXPECT_NE(refused->message.find("33"), std::string::npos) << refused->message;
    EXPECT_NE(refused->message.find("32"), std::string::npos) << refused->message;
    EXPECT_TRUE(devices[0]->records().empty());

    // 31 named, and two devices under the pattern for the one slot left.
    config.ports.resize(31);
    config.matches = {DeviceMatch{ports.dev("ttyUSB*"), {}}};
    plug(1);
    Recorder second;
    StopRequest second_stop;
    runner = run(second_stop, second, status);
    ASSERT_TRUE(second.wait([](const auto& e) { return finished(e, 31) != nullptr; }));
    // Looks go on after the device was flashed: the one past the slots is told once.
    unplug(0);
    ASSERT_TRUE(second.wait([](const auto& e) { return count<event::Removed>(e) == 1; }));
    second_stop.request(kExitInterrupted);
    runner.join();
    events = second.events();
    EXPECT_EQ(count<event::SlotAdded>(events), 32U);
    const auto beyond = notices(events, event::Notice::About::BeyondLimit);
    ASSERT_EQ(beyond.size(), 1U);
    EXPECT_EQ(beyond[0].port, ports.dev(name(1)));
    EXPECT_EQ(beyond[0].limit, 32U);
    EXPECT_NE(beyond[0].text.find(ports.dev(name(1))), std::string::npos) << beyond[0].text;
    EXPECT_EQ(devices[0]->records().size(), 1U);
    EXPECT_TRUE(devices[1]->records().empty());
}

// What becomes of the image between two devices, and the outcome of the
// device that finds it so.
struct ImageChange {
    const char* name;
    void (*change)(const std::string& path, std::vector<std::uint8_t> image);
    DownloadResult result;
};

void PrintTo(const ImageChange& c, std::ostream* os) { *os << c.name; }

class ImageChangeTest : public StationEngineTest, public ::testing::WithParamInterface<ImageChange> {};

// The image changed, cut short or gone after the station checked it: every
// device after would fail until the station is restarted. The devices under
// way end without their tail block, the station says why once and takes no
// device more, and it ends by itself with the image's status.
TEST_P(ImageChangeTest, StopsTheTakingOfDevicesAndEndsWithTheImageStatus)
{
    start();
    plug(0);
    ASSERT_TRUE(wait_for_finished(slot_of_device(0)));
    GetParam().change(image_path, image);
    plug(1);
    plug(2);
    ASSERT_TRUE(recorder.wait([](const auto& events) { return count<event::Ended>(events) == 1; }))
        << "the station goes on taking devices";
    runner.join();
    EXPECT_EQ(status, kExitImage);

    const std::vector<StationEvent> events = recorder.events();
    EXPECT_TRUE(finished(events, slot_of_device(0))->result.completed());
    const std::vector<event::Notice> told = notices(events, event::Notice::About::ImageChanged);
    ASSERT_EQ(told.size(), 1U);
    EXPECT_EQ(told[0].image, image_path);
    EXPECT_EQ(told[0].text, fill_text(text::kCliStationImageChanged, {image_path}));
    // Each device plugged in after the change was either taken and failed,
    // or not taken at all; none stored a mix of two images.
    std::size_t failed = 0;
    for (const StationEvent& event : events) {
        const auto* end = std::get_if<event::Finished>(&event);
        if (!end || end->result.port == ports.dev(name(0)))
            continue;
        ++failed;
        EXPECT_EQ(end->result.outcome.result, GetParam().result) << end->result.port;
        EXPECT_EQ(end->hint, fill_text(text::kHintImageRestart, {image_path})) << end->result.port;
    }
    EXPECT_GE(failed, 1U);
    for (unsigned n : {1U, 2U})
        EXPECT_TRUE(devices[n]->last_image().empty()) << n;
    EXPECT_EQ(std::get<event::Ended>(events.back()).exit_status, kExitImage);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ImageChangeTest,
    ::testing::Values(
        ImageChange{"Rewritten",
                    [](const std::string& path, std::vector<std::uint8_t> image) {
                        image.back() ^= 0xff;
                        test::write_file(path, image);
                    },
                    DownloadResult::ImageReadFailed},
        ImageChange{"CutShort",
                    [](const std::string& path, std::vector<std::uint8_t>) { fs::resize_file(path, 70000); },
                    DownloadResult::ImageReadFailed},
        ImageChange{"Removed", [](const std::string& path, std::vector<std::uint8_t>) { fs::remove(path); },
                    DownloadResult::ImageOpenFailed}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tovan::station
