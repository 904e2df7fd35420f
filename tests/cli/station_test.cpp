// tovan-cli station driven in-process: simulated devices on real
// pseudo-terminals are plugged into a fake device tree (sysfs and /dev) and
// taken out again while the station runs. Each step waits on the station's
// events or on its looks at the ports; settling waits are recorded, not slept.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <regex>
#include <thread>

#include "cli/display_width.h"
#include "cli/station_command.h"
#include "res/texts.h"
#include "station/log_record.h"
#include "station/port_wait.h"
#include "tests/station/log_chain_check.h"
#include "tests/support/child_process.h"
#include "tests/support/csv_reader.h"
#include "tests/support/fake_ports.h"
#include "tests/support/file_bytes.h"
#include "tests/support/json_reader.h"
#include "tests/support/pty_pair.h"
#include "tests/support/random_bytes.h"
#include "tests/support/serving_device.h"
#include "tests/support/terminal_screen.h"
#include "text/text_fill.h"

namespace tovan::cli {

using namespace station;
namespace {

namespace fs = std::filesystem;
using test::csv_fields;
using test::Json;
using test::ServingDevice;

// A guard against a hang; never a speed requirement.
constexpr auto kGuard = std::chrono::seconds(60);

sim::Fault refusal(std::uint16_t code)
{
    sim::Fault f;
    f.kind = sim::Fault::Kind::Refuse;
    f.refusal_code = code;
    return f;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1)
        lines.push_back(text.substr(from, nl - from));
    return lines;
}

// A device in the fixture: a simulated device behind a USB adapter of the
// fake tree.
struct Fixture {
    std::string name, serial, bus_port;
    ServingDevice device;
};

class StationTest : public ::testing::Test {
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
        if (stop)
            stop->request(kExitInterrupted);
        if (runner.joinable())
            runner.join();
        if (reader.joinable())
            reader.join();
        fs::remove_all(dir);
    }

    // Plugs a simulated device (serving downloads until it is taken out) in
    // as ttyUSB`n`, with these faults; its serial number is SN`n` unless given.
    Fixture& plug(unsigned n, std::map<unsigned, sim::Fault> faults = {}, unsigned baud = 0,
                  const std::string& serial = {})
    {
        Fixture& f = fixtures[n];
        f.name = "ttyUSB" + std::to_string(n);
        f.serial = serial.empty() ? "SN" + std::to_string(n) : serial;
        f.bus_port = "1-" + std::to_string(n + 1);
        sim::SimConfig config;
        config.faults = std::move(faults);
        config.baud = baud;
        config.keep_serving = true;
        config.keep_image = true;
        config.idle_ms = 200;
        EXPECT_EQ(f.device.start(config), 0);
        ports.add_usb(f.name, "0403", "6001", f.serial, "ftdi_sio", f.bus_port, f.device->slave_path());
        return f;
    }
    void unplug(unsigned n)
    {
        Fixture& f = fixtures[n];
        ports.remove_usb(f.name, f.serial, f.bus_port);
        f.device.stop();
    }
    std::string port_of(unsigned n) const { return ports.dev("ttyUSB" + std::to_string(n)); }

    // Starts the station on every ttyUSB of the fake tree; its JSON events
    // are gathered as they come or, in OutputMode::Terminal, its output is
    // played onto `screen` from a pseudo-terminal `columns` wide.
    void start(std::string log = {}, std::optional<Sha256Digest> expected = {},
               OutputMode mode = OutputMode::Json, unsigned short columns = 0)
    {
        options.image = image_path;
        options.matches = {DeviceMatch{ports.dev("ttyUSB*"), {}}};
        options.log = std::move(log);
        options.expected = expected;
        options.mode = mode;
        options.roots = ports.roots();
        options.version = "9.8.7";
        stop = std::make_unique<StopRequest>();
        {
            std::lock_guard lock(mutex);
            events.clear();
            ended = false;
        }
        if (mode == OutputMode::Terminal) {
            ASSERT_FALSE(pty.slave.empty());
            const winsize size{24, columns, 0, 0};
            ASSERT_EQ(::ioctl(pty.master, TIOCSWINSZ, &size), 0);
            const int slave = ::open(pty.slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
            ASSERT_GE(slave, 0);
            out = ::fdopen(slave, "w");
            reader = std::thread([this] { read_screen(); });
        } else {
            int pipe_ends[2];
            ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
            out = ::fdopen(pipe_ends[1], "w");
            reader = std::thread([this, fd = pipe_ends[0]] { read_events(fd); });
        }
        err = std::tmpfile();
        runner = std::thread([this] {
            StationIo io;
            io.out = out;
            io.err = err;
            io.settle = [this](unsigned ms, const StopRequest& s, const std::function<void(unsigned)>& tick) {
                settles += ms;
                tick(ms);
                if (hold_settle)
                    s.wait_for(10000);  // a wait that only its stop cuts short
            };
            io.next_poll = [this](const StopRequest& s) {
                {
                    std::unique_lock lock(mutex);
                    ++looks;
                    changed.notify_all();
                    while (paused && !s.requested())
                        changed.wait_for(lock, std::chrono::milliseconds(10));
                }
                return s.wait_for(2);
            };
            io.clock = [this] { return monotonic_seconds() + clock_ahead; };
            status = run_station(options, io, *stop);
            std::fclose(out);
            stderr_text = test::take_text(err);
        });
    }
    // The station's exit status, once it ended (after a stop when `stopping`).
    int finish(bool stopping = true)
    {
        if (stopping)
            stop->request(kExitInterrupted);
        runner.join();
        reader.join();
        return status;
    }

    void read_events(int fd)
    {
        std::string pending;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
            pending.append(buffer, static_cast<std::size_t>(n));
            for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1)) {
                Json json;
                EXPECT_TRUE(test::JsonReader::parse(pending.substr(0, nl), json)) << pending.substr(0, nl);
                std::lock_guard lock(mutex);
                events.push_back(json);
            }
            changed.notify_all();
        }
        ::close(fd);
        std::lock_guard lock(mutex);
        ended = true;
        changed.notify_all();
    }

    // Plays what the station writes to the terminal onto `screen` until it
    // closes its side (the master then reads EIO).
    void read_screen()
    {
        char buffer[4096];
        for (ssize_t n; (n = ::read(pty.master, buffer, sizeof buffer)) > 0;) {
            std::lock_guard lock(mutex);
            screen.feed(std::string(buffer, static_cast<std::size_t>(n)));
            changed.notify_all();
        }
        std::lock_guard lock(mutex);
        ended = true;
        changed.notify_all();
    }
    // Waits until the bottom rows of the screen are `rows`, matched as
    // regular expressions; false, saying what the screen shows, if they never are.
    bool wait_screen(const std::vector<std::string>& rows)
    {
        const auto shows = [&] {
            const std::vector<std::string> bottom = screen.bottom(rows.size());
            if (bottom.size() != rows.size())
                return false;
            for (std::size_t i = 0; i < rows.size(); ++i) {
                if (!std::regex_match(bottom[i], std::regex(rows[i])))
                    return false;
            }
            return true;
        };
        std::unique_lock lock(mutex);
        if (changed.wait_for(lock, kGuard, [&] { return shows() || ended; }) && shows())
            return true;
        std::string shown;
        for (const std::string& row : screen.rows())
            shown += row + "\n";
        ADD_FAILURE() << "the screen shows:\n" << shown;
        return false;
    }
    // How many rows of the screen start with `prefix`.
    std::size_t rows_starting(const std::string& prefix)
    {
        std::lock_guard lock(mutex);
        std::size_t n = 0;
        for (const std::string& row : screen.rows())
            n += row.rfind(prefix, 0) == 0;
        return n;
    }

    // How many events `event` of device `n` came so far.
    std::size_t count(const std::string& event, unsigned n)
    {
        std::lock_guard lock(mutex);
        return count_locked(event, port_of(n));
    }
    std::size_t count_locked(const std::string& event, const std::string& port) const
    {
        std::size_t found = 0;
        for (const Json& e : events)
            found += e["event"].string == event && e["port"].string == port;
        return found;
    }
    // Waits for the `nth` event `event` of device `n` (from 1); the event.
    Json wait_for(const std::string& event, unsigned n, std::size_t nth = 1)
    {
        std::unique_lock lock(mutex);
        const std::string port = port_of(n);
        EXPECT_TRUE(changed.wait_for(lock, kGuard, [&] { return count_locked(event, port) >= nth || ended; }))
            << "no " << event << " from " << port;
        for (const Json& e : events) {
            if (e["event"].string == event && e["port"].string == port && --nth == 0)
                return e;
        }
        ADD_FAILURE() << "the station ended before " << event << " from " << port;
        return {};
    }
    // Holds the station between two looks until resume(): what changes
    // meanwhile happens, for it, at once.
    void pause()
    {
        std::unique_lock lock(mutex);
        paused = true;
        const unsigned until = looks + 1;
        EXPECT_TRUE(changed.wait_for(lock, kGuard, [&] { return looks >= until || ended; }));
    }
    void resume()
    {
        {
            std::lock_guard lock(mutex);
            paused = false;
        }
        changed.notify_all();
    }
    // Whether the station ends by itself (within the guard); if not, it is stopped.
    bool ends_by_itself()
    {
        std::unique_lock lock(mutex);
        const bool by_itself = changed.wait_for(lock, kGuard, [&] { return ended; });
        lock.unlock();
        if (!by_itself)
            stop->request(kExitInterrupted);
        return by_itself;
    }

    // Waits until the station has looked at the ports `more` more times.
    void wait_looks(unsigned more)
    {
        std::unique_lock lock(mutex);
        const unsigned until = looks + more;
        EXPECT_TRUE(changed.wait_for(lock, kGuard, [&] { return looks >= until || ended; }));
    }
    // The first event `event` that came, or an empty one.
    Json first(const std::string& event)
    {
        std::lock_guard lock(mutex);
        for (const Json& e : events) {
            if (e["event"].string == event)
                return e;
        }
        return {};
    }
    Json summary() { return first("summary"); }

    fs::path dir = fs::temp_directory_path() / ("tovan-station-" + std::to_string(::getpid()));
    std::string image_path = (dir / "image.bin").string();
    const std::vector<std::uint8_t> image = test::random_bytes(150000, 5);  // two data blocks and a tail
    Sha256Digest image_sha{};
    test::FakePorts ports;
    std::map<unsigned, Fixture> fixtures;
    StationOptions options;
    std::unique_ptr<StopRequest> stop;
    std::atomic<unsigned> settles{0};
    std::atomic<bool> hold_settle{false};    // settling waits last until cut short
    std::atomic<double> clock_ahead{0};     // seconds the station's clock is put forward
    std::FILE* out = nullptr;
    std::FILE* err = nullptr;
    std::thread runner, reader;
    int status = -1;
    std::string stderr_text;

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Json> events;
    test::PtyPair pty;
    test::TerminalScreen screen;
    unsigned looks = 0;
    bool paused = false;
    bool ended = false;
};

TEST_F(StationTest, EachDevicePluggedInIsSentTheImageOnceUntilTakenOut)
{
    start();
    plug(0);
    EXPECT_EQ(wait_for("done", 0)["outcome"].string, "completed");
    plug(1);
    EXPECT_EQ(wait_for("done", 1)["outcome"].string, "completed");
    // Two at once, one of them refusing its second block.
    plug(2);
    plug(3, {{2, refusal(2)}});
    EXPECT_EQ(wait_for("done", 2)["outcome"].string, "completed");
    const Json refused = wait_for("done", 3);
    EXPECT_EQ(refused["outcome"].string, "refused");
    EXPECT_EQ(refused["exit"].number, 6);

    // Left in the fixture, none is sent the image again.
    wait_looks(20);
    for (unsigned n = 0; n < 4; ++n) {
        EXPECT_EQ(fixtures[n].device->records().size(), 1U) << n;
        EXPECT_EQ(count("appeared", n), 1U) << n;
        if (n != 3) {
            EXPECT_EQ(fixtures[n].device->last_image(), image) << n;
        }
    }
    EXPECT_EQ(wait_for("appeared", 0)["serial"].string, "SN0");

    // Taken out and plugged in again, the next device in that port is sent it.
    unplug(0);
    wait_for("removed", 0);
    plug(0);
    EXPECT_EQ(wait_for("done", 0, 2)["outcome"].string, "completed");
    EXPECT_EQ(fixtures[0].device->last_image(), image);

    EXPECT_EQ(finish(), 130);
    const Json end = summary();
    EXPECT_EQ(end["exit"].number, 130);
    EXPECT_EQ(end["completed"].number, 4);
    EXPECT_EQ(end["failed"].number, 1);
    EXPECT_GT(end["devices_per_hour"].number, 0);
    EXPECT_EQ(settles, 4U * 15000U);
}

// `text` as a regular expression that matches it alone.
std::string literal(const std::string& text)
{
    return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

// The live view on a terminal: under what has scrolled past, one line a port
// redrawn in place through every state, and the tally below them; at the
// end, the log's head under the last tally.
TEST_F(StationTest, OnATerminalEachPortHasOneLiveLineOverTheTally)
{
    constexpr unsigned short kColumns = 160;
    const fs::path log = dir / "devices.jsonl";
    start(log.string(), {}, OutputMode::Terminal, kColumns);
    plug(0);
    plug(1, {{2, refusal(2)}});
    const std::string p0 = literal(port_of(0)), p1 = literal(port_of(1));
    const std::string tally = R"(tally: 1 completed, 1 failed, \d+\.\d devices/hour)";
    ASSERT_TRUE(wait_screen({p0 + " completed: remove the device", p1 + " refused: remove the device", tally}));
    // Above them, the lines that scrolled.
    EXPECT_EQ(rows_starting(port_of(0) + ": plugged in"), 1U);
    EXPECT_EQ(rows_starting(port_of(1) + ": plugged in"), 1U);

    unplug(0);
    ASSERT_TRUE(wait_screen({p0 + " waiting for a device", p1 + " refused: remove the device", tally}));
    // Each redraw erased the one before it: one row a port, one tally.
    EXPECT_EQ(rows_starting(port_of(0) + " "), 1U);
    EXPECT_EQ(rows_starting(port_of(1) + " "), 1U);
    EXPECT_EQ(rows_starting("tally: "), 1U);

    EXPECT_EQ(finish(), 130);
    const test::ReadLog read = test::read_log(test::file_text(log), false);
    ASSERT_EQ(read.lines.size(), 4U);
    EXPECT_TRUE(wait_screen({p0 + " waiting for a device", p1 + " refused: remove the device", tally,
                             "log head: record 4, sha256 " + test::line_sha256(read.lines.back())}));
    std::lock_guard lock(mutex);
    EXPECT_EQ(screen.unknown, "");
    // The states the completed device's line went through, in order.
    const std::vector<std::string> states = {
        p0 + " opening the port",
        p0 + R"( \[#{8}\.{12}\] 43% 65792/150586 bytes(, [\d.]+ [kM]B/s, ETA \d+:\d\d)?)",
        p0 + R"( \[#{20}\] settling 1/1: 15 s, ETA 0:15)",
        p0 + " completed: remove the device",
    };
    std::size_t next = 0;
    for (const std::string& row : screen.drawn()) {
        EXPECT_LT(display_width(row), kColumns) << row;
        if (next < states.size() && std::regex_match(row, std::regex(states[next])))
            ++next;
    }
    EXPECT_EQ(next, states.size()) << "never drawn: " << (next < states.size() ? states[next] : "");
}

// A log that a crash left ending mid-line: the torn record is closed (an
// open CSV quote first, then the line end), so that the next record starts a
// line of its own and every record but the torn one reads whole.
TEST_F(StationTest, ALogTornByACrashIsClosedBeforeTheNextRecord)
{
    const struct {
        const char* name;
        std::string before;   // a whole line (a record, the header), then a record cut short
        const char* closing;  // what the log gets before the next record
    } cases[] = {
        {"devices.jsonl", R"({"start":"2026-01-02T03:04:00.000Z","port":"earlier","outcome":"completed"})" "\n" R"({"start":"2026-01-02T03:04:05.)",
         "\n"},
        {"devices.csv", csv_header() + "2026-01-02T03:04:05.000Z,2026-01-0", "\n"},
        {"quoted.csv", csv_header() + R"(2026-01-02T03:04:05.000Z,2026-01-02T03:04:06.000Z,"dev,1",,,"SN ""7"" b)",
         "\"\n"},
        // Longer than a piece read back: the quotes are counted across pieces.
        {"long.csv", csv_header() + "2026-01-02T03:04:05.000Z,,\"a \"\"b\"\" " + std::string(9000, 'x') + "\"\"c", "\"\n"},
    };
    for (const auto& c : cases) {
        const std::string log = (dir / c.name).string();
        test::write_file(log, std::vector<std::uint8_t>(c.before.begin(), c.before.end()));
        start(log);
        plug(0);
        wait_for("done", 0);
        EXPECT_EQ(finish(), 130);
        unplug(0);

        const std::string text = test::file_text(log);
        ASSERT_EQ(text.rfind(c.before + c.closing, 0), 0U) << text;
        const std::vector<std::string> lines = lines_of(text);
        // A whole line, the torn one, the device's started record and its end.
        ASSERT_EQ(lines.size(), 4U) << text;
        const bool csv = std::string(c.name).ends_with(".csv");
        if (csv) {
            // Read as a spreadsheet reads it: the torn record is one bad row.
            const auto rows = test::csv_rows(text);
            ASSERT_EQ(rows.size(), 4U) << text;
            EXPECT_LT(rows[1].size(), rows[0].size());
            const std::vector<std::string>& header = rows[0];
            const std::vector<std::string>& record = rows[3];
            ASSERT_EQ(record.size(), header.size()) << lines[3];
            for (std::size_t k = 0; k < header.size(); ++k) {
                if (header[k] == "port" || header[k] == "outcome") {
                    EXPECT_EQ(record[k], header[k] == "port" ? port_of(0) : "completed") << lines[3];
                }
            }
        } else {
            Json earlier, record;
            EXPECT_TRUE(test::JsonReader::parse(lines[0], earlier)) << lines[0];
            ASSERT_TRUE(test::JsonReader::parse(lines[3], record)) << lines[3];
            EXPECT_EQ(record["port"].string, port_of(0));
            EXPECT_EQ(record["outcome"].string, "completed");
        }
        // The torn line is chained as closed, numbered by its place.
        const test::ReadLog read = test::read_log(text, csv);
        EXPECT_EQ(read.faults, "") << text;
        ASSERT_EQ(read.lines.end()[-2], lines[2]);
        EXPECT_EQ(read.records.end()[-2].at("prev"), test::line_sha256(lines[1])) << c.name;
        EXPECT_EQ(read.records.end()[-2].at("seq"), csv ? "2" : "3") << c.name;
    }
}

// The fields every record has, whatever the log's form, checked against the
// devices: one completed, one refused, each with the started record before
// its first byte; the records chained, and the head told at the end.
class StationLogTest : public StationTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(StationLogTest, OneWholeRecordPerDeviceWithEveryField)
{
    const bool csv = std::string(GetParam()) == "csv";
    const std::string log = (dir / (std::string("devices.") + GetParam())).string();
    for (int run = 0; run < 2; ++run) {  // the second run appends to the first's log
        start(log);
        plug(0);
        plug(1, {{1, refusal(2)}});
        wait_for("done", 0);
        wait_for("done", 1);
        EXPECT_EQ(finish(), 130);
        unplug(0);
        unplug(1);
    }
    const std::string text = test::file_text(log);
    if (csv) {
        EXPECT_EQ(text.rfind(std::string(kCsvByteOrderMark) + "start,end,port,", 0), 0U) << "one header, at the top";
    }
    const test::ReadLog read = test::read_log(text, csv);
    EXPECT_EQ(read.faults, "") << text;
    ASSERT_EQ(read.records.size(), 8U) << text;
    const std::regex utc(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    std::map<std::string, std::string> open_starts;  // the started records no end has named yet: seq, port
    for (const auto& r : read.records) {
        const bool good = r.at("port") == port_of(0);
        EXPECT_EQ(r.at("port"), good ? port_of(0) : port_of(1));
        EXPECT_TRUE(std::regex_match(r.at("start"), utc)) << r.at("start");
        EXPECT_EQ(r.at("vid"), "0403");
        EXPECT_EQ(r.at("pid"), "6001");
        EXPECT_EQ(r.at("serial"), good ? "SN0" : "SN1");
        EXPECT_EQ(r.at("product"), "FT232R USB UART");
        EXPECT_EQ(r.at("image"), "image.bin");
        EXPECT_EQ(r.at("length"), "150000");
        EXPECT_EQ(r.at("sha256"), sha256_hex(image_sha));
        EXPECT_EQ(r.at("version"), "9.8.7");
        if (r.at("outcome") == "started") {
            EXPECT_EQ(r.at("end"), "");
            EXPECT_EQ(r.at("exit"), "0");
            EXPECT_EQ(r.at("message"), "");
            EXPECT_EQ(std::stod(r.at("seconds")), 0.0);
            EXPECT_EQ(r.at("bytes"), "0");
            EXPECT_EQ(r.at("started"), "0");
            open_starts[r.at("seq")] = r.at("port");
            continue;
        }
        // Each end names the started record of its device, written before it.
        EXPECT_EQ(open_starts[r.at("started")], r.at("port")) << "started " << r.at("started");
        open_starts.erase(r.at("started"));
        EXPECT_TRUE(std::regex_match(r.at("end"), utc)) << r.at("end");
        EXPECT_LE(r.at("start"), r.at("end"));
        EXPECT_EQ(r.at("outcome"), good ? "completed" : "refused");
        EXPECT_EQ(r.at("exit"), good ? "0" : "6");
        EXPECT_EQ(r.at("refusal_code"), good ? "0" : "2");
        EXPECT_EQ(r.at("message"), good ? "" : "CRCｴﾗｰ");
        EXPECT_GE(std::stod(r.at("seconds")), 0.0);
        EXPECT_EQ(r.at("unit"), good ? "3" : "1");  // the tail block; the refused first block
        EXPECT_EQ(r.at("bytes"), good ? "150586" : "0");
    }
    EXPECT_TRUE(open_starts.empty()) << "a started record no end names";
    const Json ended = summary();
    EXPECT_EQ(ended["log_seq"].number, 8);
    EXPECT_EQ(ended["log_head"].string, test::line_sha256(read.lines.back()));
}

INSTANTIATE_TEST_SUITE_P(Forms, StationLogTest, ::testing::Values("jsonl", "csv"));

// The log deleted, or moved away, while the station runs: the next record
// goes into a new file at the log's path (a CSV one under its header), the
// station says so, and what was moved keeps what it had.
TEST_F(StationTest, ALogMovedOrDeletedIsOpenedAgainAtItsPath)
{
    for (const bool moved : {false, true}) {
        const fs::path log = dir / (moved ? "devices.csv" : "devices.jsonl");
        const fs::path elsewhere = dir / "elsewhere.csv";
        start(log.string());
        plug(0);
        wait_for("done", 0);
        if (moved)
            fs::rename(log, elsewhere);
        else
            fs::remove(log);
        plug(1);
        wait_for("done", 1);
        EXPECT_EQ(finish(), 130);
        unplug(0);
        unplug(1);

        EXPECT_NE(stderr_text.find("the log " + log.string() + " was moved or deleted"), std::string::npos)
            << stderr_text;
        EXPECT_EQ(first("log-reopened")["log"].string, log.string());
        const std::string text = test::file_text(log);
        const std::vector<std::string> lines = lines_of(text);
        // Each device's started record and its end; a CSV log's header first.
        ASSERT_EQ(lines.size(), moved ? 3U : 2U) << text;
        if (moved) {
            EXPECT_EQ(lines[0] + "\n", kCsvByteOrderMark + csv_header());
            EXPECT_EQ(csv_fields(lines[2])[2], port_of(1));
            const std::vector<std::string> kept = lines_of(test::file_text(elsewhere));
            ASSERT_EQ(kept.size(), 3U);
            EXPECT_EQ(csv_fields(kept[2])[2], port_of(0));
        } else {
            Json record;
            ASSERT_TRUE(test::JsonReader::parse(lines[1], record)) << lines[1];
            EXPECT_EQ(record["port"].string, port_of(1));
        }
    }
}

// A log whose path cannot be opened again (its folder is gone) takes no
// record: the station says why and ends with 9, as for any log failure.
TEST_F(StationTest, ALogThatCannotBeOpenedAgainStopsTakingDevices)
{
    const fs::path folder = dir / "line";
    fs::create_directories(folder);
    start((folder / "devices.jsonl").string());
    plug(0);
    wait_for("done", 0);
    fs::remove_all(folder);
    plug(1);
    EXPECT_EQ(finish(false), 9);
    EXPECT_NE(stderr_text.find("the start of " + port_of(1) + " could not be written to the log"), std::string::npos)
        << stderr_text;
    EXPECT_EQ(wait_for("done", 1)["outcome"].string, "log-failed");
    EXPECT_EQ(fixtures[1].device->records().size(), 0U) << "sent with no trace in the log";
    EXPECT_FALSE(fs::exists(folder));
}

// A log that cannot be opened, or cannot take the CSV header, stops the
// station before any device is sent the image.
TEST_F(StationTest, ALogThatCannotBeWrittenAtTheStartStopsBeforeAnyDevice)
{
    test::write_file(dir / "a-file", {});
    fs::create_symlink("/dev/full", dir / "full.csv");
    const struct {
        std::string log;
        const char* reason;
    } cases[] = {
        {(dir / "a-file" / "devices.jsonl").string(), "error 20"},  // ENOTDIR: no such folder
        {(dir / "full.csv").string(), "error 28"},                   // ENOSPC: the disk is full
    };
    plug(0);
    for (const auto& c : cases) {
        start(c.log);
        EXPECT_EQ(finish(false), 9) << c.log;
        EXPECT_NE(stderr_text.find(c.log), std::string::npos) << stderr_text;
        EXPECT_NE(stderr_text.find(c.reason), std::string::npos) << stderr_text;
        EXPECT_TRUE(fixtures[0].device->records().empty()) << c.log;
        EXPECT_EQ(first("log-failed")["log"].string, c.log);
        EXPECT_EQ(summary()["exit"].number, 9) << c.log;
        EXPECT_EQ(summary()["completed"].number, 0) << c.log;
    }
}

// A started record that cannot be written: the device is sent nothing, its
// end is the log's failure, the taking of devices stops; the station says
// why and ends with 9 by itself.
TEST_F(StationTest, ADeviceWhoseStartCannotBeRecordedIsSentNothing)
{
    start("/dev/full");
    plug(0);
    const Json done = wait_for("done", 0);
    EXPECT_EQ(done["outcome"].string, "log-failed");
    EXPECT_EQ(done["exit"].number, 9);
    plug(1);
    EXPECT_EQ(finish(false), 9);
    EXPECT_NE(stderr_text.find("the start of " + port_of(0) +
                               " could not be written to the log /dev/full: No space left on device (error 28); it "
                               "was not sent the image"),
              std::string::npos)
        << stderr_text;
    EXPECT_TRUE(fixtures[0].device->records().empty()) << "no start frame";
    EXPECT_EQ(count("appeared", 1), 0U);
    EXPECT_TRUE(fixtures[1].device->records().empty());
    const Json failed = first("log-failed");
    EXPECT_EQ(failed["log"].string, "/dev/full");
    EXPECT_EQ(failed["error"].number, ENOSPC);
    EXPECT_EQ(summary()["exit"].number, 9);
}

TEST_F(StationTest, AnImageOtherThanTheOneExpectedIsRefusedWithBothHashes)
{
    Sha256Digest other = image_sha;
    other[0] ^= 1;
    plug(0);
    start({}, other);
    EXPECT_EQ(finish(false), 4);
    EXPECT_NE(stderr_text.find("SHA-256 is " + sha256_hex(image_sha) + ", but " + sha256_hex(other) + " was expected"),
              std::string::npos)
        << stderr_text;
    EXPECT_TRUE(fixtures[0].device->records().empty());
    // The station's summary, not send's.
    const Json end = summary();
    EXPECT_EQ(end["exit"].number, 4);
    EXPECT_EQ(end["completed"].number, 0);
    EXPECT_EQ(end["failed"].number, 0);
    EXPECT_EQ(end["devices"].type, Json::Type::Null);
}

// The image rewritten while a device is being sent it: the device never gets
// the tail block, and so never stores a mix of two images.
TEST_F(StationTest, AnImageChangedDuringADownloadEndsItBeforeTheTailBlock)
{
    start((dir / "devices.jsonl").string());
    Fixture& f = plug(0, {}, 460800);  // paced, so that the first block takes a while on the wire
    ASSERT_TRUE(f.device.wait_received_more_than(8, 60000));  // the first block is on its way
    std::vector<std::uint8_t> changed = image;
    changed.back() ^= 0xff;
    test::write_file(image_path, changed);
    const Json done = wait_for("done", 0);
    EXPECT_EQ(done["outcome"].string, "image-read-failed");
    EXPECT_EQ(done["exit"].number, 4);
    EXPECT_NE(done["message"].string.find("the image changed during the download"), std::string::npos);
    EXPECT_EQ(done["bytes_sent"].number, 2 * 65792);  // the two data blocks, and no tail block
    // Every device after would fail the same way: the station ends by itself.
    ASSERT_TRUE(ends_by_itself());
    EXPECT_EQ(finish(false), 4);
    EXPECT_EQ(first("image-changed")["image"].string, image_path);
    unplug(0);
    EXPECT_TRUE(f.device->last_image().empty()) << "the device stored an image";
    EXPECT_NE(test::file_text(dir / "devices.jsonl").find("\"outcome\":\"image-read-failed\""), std::string::npos);
}

// The image gone between two devices: the next one cannot be sent it, no
// device is taken after it, and the station ends with the image's status,
// saying that it must be restarted.
TEST_F(StationTest, AnImageRemovedBetweenDevicesEndsTheStationWithTheImageStatus)
{
    start();
    plug(0);
    EXPECT_EQ(wait_for("done", 0)["outcome"].string, "completed");
    fs::remove(image_path);
    plug(1);
    const Json done = wait_for("done", 1);
    EXPECT_EQ(done["outcome"].string, "image-open-failed");
    EXPECT_EQ(done["exit"].number, 4);
    ASSERT_TRUE(ends_by_itself());
    EXPECT_EQ(finish(false), 4);
    const Json changed = first("image-changed");
    EXPECT_EQ(changed["image"].string, image_path);
    EXPECT_EQ(changed["error"].number, ENOENT);
    const Json end = summary();
    EXPECT_EQ(end["exit"].number, 4);
    EXPECT_EQ(end["completed"].number, 1);
    EXPECT_EQ(end["failed"].number, 1);
    EXPECT_NE(stderr_text.find(fill_text(text::kCliStationImageChanged, {image_path})), std::string::npos)
        << stderr_text;
    EXPECT_NE(stderr_text.find(port_of(1) + ": " + fill_text(text::kHintImageRestart, {image_path})),
              std::string::npos)
        << stderr_text;
    EXPECT_EQ(stderr_text.find("send again"), std::string::npos) << stderr_text;
}

// A stop with a device on the wire: its unit is answered, its record kept,
// the tally printed, and the status is 130.
TEST_F(StationTest, AStopLetsTheUnitOnTheWireEndAndKeepsItsRecord)
{
    start((dir / "devices.jsonl").string());
    Fixture& f = plug(0, {}, 460800);
    ASSERT_TRUE(f.device.wait_received_more_than(8, 60000));
    EXPECT_EQ(finish(), 130);
    const Json done = wait_for("done", 0);
    EXPECT_EQ(done["outcome"].string, "interrupted");
    EXPECT_EQ(done["unit"].number, 1);  // the block on the wire was answered
    EXPECT_LE(first("stopping")["time"].number, done["time"].number);
    EXPECT_GT(first("stopping")["time"].number, 0);
    EXPECT_EQ(summary()["failed"].number, 1);
    const std::vector<std::string> lines = lines_of(test::file_text(dir / "devices.jsonl"));
    ASSERT_EQ(lines.size(), 2U);  // its started record, and its end
    Json record;
    ASSERT_TRUE(test::JsonReader::parse(lines[1], record));
    EXPECT_EQ(record["outcome"].string, "interrupted");
    EXPECT_EQ(record["exit"].number, 130);
}

}  // namespace
}  // namespace tovan::cli

namespace tovan::cli {
namespace {

// tovan-cli station as a program, killed outright in the middle of a run:
// the log holds a whole record for every device reported done, a started
// record for every device sent a byte (the one on the wire too), unbroken
// in its chain, and nothing else.
TEST_F(StationTest, KilledMidRunItLeavesALogWhoseEveryLineParses)
{
    const std::string log = (dir / "devices.jsonl").string();
    const DiscoveryRoots roots = ports.roots();
    test::ChildProcess cli({TOVAN_CLI_EXE, "station", "--json", "--image", image_path, "--match",
                            ports.dev("ttyUSB*"), "--log", log, "--sysfs-root", roots.sysfs, "--dev-root", roots.dev,
                            "--proc-root", roots.proc},
                           (dir / "stderr").string());
    ASSERT_TRUE(cli.started());
    // Refusing devices end at once, with no settling wait to sit through.
    for (unsigned n = 0; n < 3; ++n)
        plug(n, {{1, refusal(2)}});
    unsigned done = 0;
    std::string line;
    while (done < 3 && cli.read_line(line)) {
        Json json;
        ASSERT_TRUE(test::JsonReader::parse(line, json)) << line;
        done += json["event"].string == "done";
    }
    ASSERT_EQ(done, 3U);
    Fixture& last = plug(3, {}, 460800);
    ASSERT_TRUE(last.device.wait_received_more_than(8, 60000));
    ASSERT_EQ(cli.signal(SIGKILL), 0);
    EXPECT_EQ(cli.wait(), -1);

    const std::string text = test::file_text(log);
    EXPECT_TRUE(!text.empty() && text.back() == '\n');
    const test::ReadLog read = test::read_log(text, false);
    EXPECT_EQ(read.faults, "") << text;
    ASSERT_EQ(read.records.size(), 7U) << text;
    std::map<std::string, std::string> outcomes;  // by port: the last record's
    for (const auto& record : read.records) {
        EXPECT_TRUE(record.count("outcome")) << "a line that does not parse";
        outcomes[record.at("port")] = record.at("outcome");
    }
    EXPECT_EQ(outcomes, (std::map<std::string, std::string>{
                            {port_of(0), "refused"}, {port_of(1), "refused"}, {port_of(2), "refused"},
                            {port_of(3), "started"}}));
}

}  // namespace
}  // namespace tovan::cli

namespace tovan::cli {
namespace {

// One adapter taken out and another put in under the same name between two
// looks: the station sees a new device, not the old one left in.
TEST_F(StationTest, ADeviceSwappedBetweenTwoLooksIsSentTheImage)
{
    start();
    plug(0, {{1, refusal(2)}});
    EXPECT_EQ(wait_for("done", 0)["outcome"].string, "refused");
    pause();
    unplug(0);
    plug(0, {}, 0, "SN-next");
    resume();
    EXPECT_EQ(wait_for("done", 0, 2)["outcome"].string, "completed");
    EXPECT_EQ(fixtures[0].device->last_image(), image);
    EXPECT_EQ(wait_for("appeared", 0, 2)["serial"].string, "SN-next");
    EXPECT_EQ(count("removed", 0), 1U);
    EXPECT_EQ(finish(), 130);
}

// A device pulled while it stores the image has not stored it: its own
// outcome, counted as failed, with a message to flash it again.
TEST_F(StationTest, ADeviceTakenOutInItsSettlingWaitIsRecordedRemovedWhileStoring)
{
    const std::string log = (dir / "devices.jsonl").string();
    hold_settle = true;
    start(log);
    plug(0);
    wait_for("settle", 0);
    unplug(0);
    const Json done = wait_for("done", 0);
    EXPECT_EQ(done["outcome"].string, "removed-while-storing");
    EXPECT_EQ(done["exit"].number, 5);
    EXPECT_NE(done["message"].string.find("flash this device again"), std::string::npos) << done["message"].string;
    wait_for("removed", 0);
    EXPECT_EQ(finish(), 130);
    EXPECT_EQ(summary()["completed"].number, 0);
    EXPECT_EQ(summary()["failed"].number, 1);
    EXPECT_NE(stderr_text.find(port_of(0) + ": taken out in settling wait 1 of 1"), std::string::npos) << stderr_text;
    Json record;
    ASSERT_TRUE(test::JsonReader::parse(lines_of(test::file_text(log)).at(1), record));
    EXPECT_EQ(record["outcome"].string, "removed-while-storing");
    EXPECT_EQ(record["exit"].number, 5);
}

// A device that answers block 1 twice and refuses the tail block: without
// the stray accept noticed, the host would read the tail's reply a unit late
// and count the device completed.
TEST_F(StationTest, ADeviceAnsweringABlockTwiceIsRecordedAStrayReply)
{
    const std::string log = (dir / "devices.jsonl").string();
    start(log);
    sim::Fault twice;
    twice.kind = sim::Fault::Kind::Twice;
    plug(0, {{1, twice}, {3, refusal(2)}});
    const Json done = wait_for("done", 0);
    EXPECT_EQ(done["outcome"].string, "stray-reply");
    EXPECT_EQ(done["exit"].number, 7);
    EXPECT_NE(done["message"].string.find("ﾌﾞﾛｯｸ1の応答の後に、要求していないﾃﾞｰﾀを受信しました。"), std::string::npos)
        << done["message"].string;
    EXPECT_EQ(finish(), 130);
    EXPECT_EQ(summary()["completed"].number, 0);
    EXPECT_EQ(summary()["failed"].number, 1);
    EXPECT_NE(stderr_text.find("sent 8 byte(s) that no unit asked for after its reply to unit 1"), std::string::npos)
        << stderr_text;
    Json record;
    ASSERT_TRUE(test::JsonReader::parse(lines_of(test::file_text(log)).at(1), record));
    EXPECT_EQ(record["outcome"].string, "stray-reply");
    EXPECT_EQ(record["exit"].number, 7);
    EXPECT_EQ(record["unit"].number, 1);
}

// One device under two --port names (a link to it, another node of it) is
// refused at the start, as send refuses it.
TEST_F(StationTest, TwoPortsNamingOneDeviceAreRefused)
{
    Fixture& f = plug(0);
    const std::string by_id = ports.dev("serial/by-id/usb-FTDI-SN0-if00-port0");
    fs::create_symlink(f.device->slave_path(), dir / "same-device");
    for (const std::string& other : {by_id, (dir / "same-device").string()}) {
        options.ports = {port_of(0), other};
        start();
        ASSERT_TRUE(ends_by_itself()) << other;
        EXPECT_EQ(finish(false), 2) << other;
        EXPECT_NE(stderr_text.find("is named more than once"), std::string::npos) << stderr_text;
        EXPECT_TRUE(f.device->records().empty()) << other;
        EXPECT_EQ(summary()["exit"].number, 2) << other;
    }
}

// A selector that covers a named port leaves it to the named slot: one
// download, under the name given.
TEST_F(StationTest, ASelectorLeavesANamedPortToItsSlot)
{
    Fixture& f = plug(0);
    const std::string by_id = ports.dev("serial/by-id/usb-FTDI-SN0-if00-port0");
    options.ports = {by_id};
    start();  // and every ttyUSB matched
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, kGuard, [&] { return count_locked("done", by_id) == 1; }));
    }
    wait_looks(20);
    EXPECT_EQ(finish(), 130);
    EXPECT_EQ(f.device->records().size(), 1U);
    EXPECT_EQ(count("appeared", 0), 0U) << "the selector took the named port too";
    EXPECT_EQ(stderr_text.find("held by another program"), std::string::npos) << stderr_text;
}

// A device that another program has open as it appears (a modem manager
// probing it) is waited for, and sent the image once the port is free; the
// station never opens a line that another program has open.
TEST_F(StationTest, ADeviceBusyAsItAppearsIsSentTheImageOnceThePortIsFree)
{
    for (const bool locked : {true, false}) {
        start();
        pause();
        Fixture& f = plug(0);
        const int held = ::open(f.device->slave_path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        if (locked)
            ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        else
            ports.hold(4242, "ModemManager", "ttyUSB0");
        resume();
        wait_for("appeared", 0);
        EXPECT_EQ(wait_for("busy", 0)["seconds"].number, kBusyWaitSeconds) << locked;
        wait_looks(100);
        EXPECT_EQ(count("done", 0), 0U) << locked;
        EXPECT_EQ(f.device->bytes_received(), 0U) << locked;
        ports.release(4242);
        ::close(held);
        EXPECT_EQ(wait_for("done", 0)["outcome"].string, "completed") << locked;
        EXPECT_EQ(finish(), 130);
        EXPECT_NE(stderr_text.find(port_of(0) + ": held by another program" +
                                   (locked ? "" : " (pid 4242 ModemManager)") + " as it appeared"),
                  std::string::npos)
            << stderr_text;
        unplug(0);
    }
}

// Held for good, it is recorded port-failed after 30 s (of the station's
// clock, put forward here), with a hint that names the holder.
TEST_F(StationTest, ADeviceHeldForThirtySecondsIsRecordedPortFailed)
{
    start();
    pause();
    Fixture& f = plug(0);
    const int held = ::open(f.device->slave_path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ports.hold(4242, "ModemManager", "ttyUSB0");
    resume();
    wait_for("appeared", 0);
    wait_looks(100);
    EXPECT_EQ(count("done", 0), 0U);
    clock_ahead = kBusyWaitSeconds;
    const Json done = wait_for("done", 0);
    EXPECT_EQ(done["outcome"].string, "port-failed");
    EXPECT_EQ(done["exit"].number, 3);
    EXPECT_EQ(finish(), 130);
    ::close(held);
    EXPECT_EQ(f.device->bytes_received(), 0U);
    EXPECT_NE(stderr_text.find("the port " + port_of(0) + " is held by another program (pid 4242 ModemManager)"),
              std::string::npos)
        << stderr_text;
}

}  // namespace
}  // namespace tovan::cli
