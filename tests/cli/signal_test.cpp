// tovan-cli as a child process stopped by signals, and with its output cut
// off, against a simulated device in this process on a real pseudo-terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <thread>

#include "res/texts.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/json_reader.h"
#include "tests/support/random_bytes.h"
#include "tests/support/serving_device.h"
#include "transfer/download.h"

namespace tovan::cli {
namespace {

namespace fs = std::filesystem;
using test::ChildProcess;
using test::kChildGuardMs;

class SignalTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override
    {
        device.stop();
        fs::remove_all(dir);
    }

    // A device paced at `baud` (0: as fast as the line goes).
    // `keep_serving`: the device stays on its line after the download, as a
    // device does while it stores the image, rather than hanging up.
    void start_device(unsigned baud, bool keep_serving = false)
    {
        sim::SimConfig config;
        config.baud = baud;
        config.keep_serving = keep_serving;
        config.keep_image = true;
        ASSERT_EQ(device.start(config), 0);
    }

    std::string write_image(std::size_t size)
    {
        image = test::random_bytes(size, 3);
        const std::string path = (dir / "image.bin").string();
        test::write_file(path, image);
        return path;
    }

    // tovan-cli send to the device, with these options before the image.
    std::unique_ptr<ChildProcess> start_cli(const std::string& image_path, std::vector<std::string> options)
    {
        std::vector<std::string> args{TOVAN_CLI_EXE, "send", "--port", device->slave_path()};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(image_path);
        return std::make_unique<ChildProcess>(args, err_path);
    }

    // Reads JSON lines into `lines` until one is the event `event` (of unit
    // `unit`, when one is given); false when the output ends first.
    static bool read_until(ChildProcess& cli, std::vector<test::Json>& lines, const std::string& event,
                           int unit = -1)
    {
        std::string text;
        while (cli.read_line(text)) {
            test::Json json;
            EXPECT_TRUE(test::JsonReader::parse(text, json)) << text;
            lines.push_back(json);
            if (json["event"].string == event && (unit < 0 || json["unit"].number == unit))
                return true;
        }
        return false;
    }

    static const test::Json& find(const std::vector<test::Json>& lines, const std::string& event)
    {
        static const test::Json none;
        for (const test::Json& line : lines)
            if (line["event"].string == event)
                return line;
        return none;
    }

    std::string stderr_text() const { return test::file_text(err_path); }

    // Waits until stderr holds `text`; false when it does not within the guard time.
    bool stderr_shows(const std::string& text) const
    {
        for (int waited = 0; waited < kChildGuardMs; waited += 10) {
            if (stderr_text().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    fs::path dir = fs::temp_directory_path() / ("tovan-signal-" + std::to_string(::getpid()));
    std::string err_path = (dir / "cli.err").string();
    std::vector<std::uint8_t> image;
    test::ServingDevice device;
};

struct SignalCase {
    const char* name;
    int signal;
    int status;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class MidBlockSignal : public SignalTest, public ::testing::WithParamInterface<SignalCase> {};

// The signal comes while the second data block is being written: that block
// goes out whole and is answered, then the download stops before the third.
TEST_P(MidBlockSignal, FinishesTheUnitOnTheWireThenStops)
{
    // About two seconds a block, so the signal lands well inside one.
    start_device(330000);
    const auto cli = start_cli(write_image(3 * 65536 + 1000), {"--json"});
    std::vector<test::Json> lines;
    ASSERT_TRUE(read_until(*cli, lines, "block", 1)) << stderr_text();
    ASSERT_TRUE(device.wait_received_more_than(kFrameSize + kBlockWire, kChildGuardMs))
        << "block 2 never reached the device";
    ASSERT_EQ(cli->signal(GetParam().signal), 0);
    ASSERT_TRUE(read_until(*cli, lines, "summary")) << stderr_text();
    EXPECT_EQ(cli->wait(), GetParam().status);

    const test::Json& done = find(lines, "done");
    EXPECT_EQ(done["outcome"].string, "interrupted");
    EXPECT_EQ(done["unit"].number, 2);
    EXPECT_FALSE(done["settling"].boolean);
    EXPECT_EQ(done["exit"].number, GetParam().status);
    EXPECT_EQ(done["bytes_sent"].number, 2 * kBlockWire);
    const test::Json& summary = find(lines, "summary");
    EXPECT_EQ(summary["exit"].number, GetParam().status);
    ASSERT_EQ(summary["devices"].items.size(), 1U);
    EXPECT_EQ(summary["devices"].items[0]["outcome"].string, "interrupted");

    const std::string err = stderr_text();
    EXPECT_NE(err.find(text::kCliStopping), std::string::npos) << err;
    EXPECT_NE(err.find(device->slave_path() + ": interrupted after unit 2; units 3 to 4 were not sent"),
              std::string::npos)
        << err;
    // The device saw whole units only, and ended when the host let go of the line.
    EXPECT_EQ(device.wait(), 1);
    const auto records = device->records();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].unit_sizes, (std::vector<std::uint32_t>{8, kBlockWire, kBlockWire}));
}

INSTANTIATE_TEST_SUITE_P(Signals, MidBlockSignal,
                         ::testing::Values(SignalCase{"Interrupt", SIGINT, 130},
                                           SignalCase{"Terminate", SIGTERM, 143},
                                           SignalCase{"HangUp", SIGHUP, 129}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SignalTest, ASignalInASettlingWaitEndsItThere)
{
    // A device that hung up in the wait would be reported taken out instead.
    start_device(0, true);
    const auto cli = start_cli(write_image(1000), {"--json"});
    std::vector<test::Json> lines;
    ASSERT_TRUE(read_until(*cli, lines, "settle")) << stderr_text();
    ASSERT_EQ(cli->signal(SIGINT), 0);
    ASSERT_TRUE(read_until(*cli, lines, "summary")) << stderr_text();
    EXPECT_EQ(cli->wait(), 130);

    const test::Json& done = find(lines, "done");
    EXPECT_EQ(done["outcome"].string, "interrupted");
    EXPECT_TRUE(done["settling"].boolean);
    EXPECT_EQ(done["unit"].number, 1);
    // The wait ended when the signal came, not when its time was up.
    EXPECT_LT(done["seconds"].number, kSettleMs / 1000.0);
    EXPECT_EQ(find(lines, "summary")["exit"].number, 130);
    const std::string err = stderr_text();
    EXPECT_NE(err.find(device->slave_path() +
                       ": interrupted in settling wait 1 of 1: the device has all the data"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("keep it powered until its lamp goes out"), std::string::npos) << err;
    EXPECT_EQ(device.stop(), 0);
    EXPECT_EQ(device->last_image(), image);
}

// The line's settings as another program finds them, and whether it is held
// for exclusive use (read through TIOCGEXCL: root opens it either way).
struct LineState {
    bool opened = false;
    termios settings{};
    int exclusive = -1;
};

LineState line_state(const std::string& path)
{
    LineState state;
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return state;
    state.opened = ::tcgetattr(fd, &state.settings) == 0 && ::ioctl(fd, TIOCGEXCL, &state.exclusive) == 0;
    ::close(fd);
    return state;
}

void expect_same_settings(const termios& found, const termios& before)
{
    EXPECT_EQ(found.c_iflag, before.c_iflag);
    EXPECT_EQ(found.c_oflag, before.c_oflag);
    EXPECT_EQ(found.c_cflag, before.c_cflag);
    EXPECT_EQ(found.c_lflag, before.c_lflag);
    EXPECT_EQ(::cfgetospeed(&found), ::cfgetospeed(&before));
    EXPECT_TRUE(std::equal(std::begin(found.c_cc), std::end(found.c_cc), std::begin(before.c_cc)));
}

struct SecondSignalCase {
    const char* name;
    int first;
    int second;
    int status;
};

void PrintTo(const SecondSignalCase& c, std::ostream* os) { *os << c.name; }

class SecondSignal : public SignalTest, public ::testing::WithParamInterface<SecondSignalCase> {};

// The program ends from the handler, mid-block, with the second signal's
// status; the port is left as the run found it, open to anyone.
TEST_P(SecondSignal, EndsTheProgramAtOnceAndPutsThePortBack)
{
    // A data block takes minutes at this pace: only an exit at once ends the
    // program before it is through.
    start_device(2000);
    const LineState before = line_state(device->slave_path());
    ASSERT_TRUE(before.opened);
    ASSERT_EQ(before.exclusive, 0);
    const auto cli = start_cli(write_image(70000), {"--json", "--trace"});
    std::vector<test::Json> lines;
    ASSERT_TRUE(read_until(*cli, lines, "read")) << stderr_text();  // the start frame's reply
    ASSERT_TRUE(device.wait_received_more_than(kFrameSize, kChildGuardMs)) << "block 1 never reached the device";
    ASSERT_EQ(cli->signal(GetParam().first), 0);
    ASSERT_TRUE(stderr_shows(text::kCliStopping)) << stderr_text();
    ASSERT_EQ(cli->signal(GetParam().second), 0);
    EXPECT_FALSE(read_until(*cli, lines, "done"));
    EXPECT_EQ(cli->wait(), GetParam().status);
    EXPECT_EQ(find(lines, "summary")["event"].string, "");

    const LineState after = line_state(device->slave_path());
    ASSERT_TRUE(after.opened);
    EXPECT_EQ(after.exclusive, 0);
    expect_same_settings(after.settings, before.settings);
}

INSTANTIATE_TEST_SUITE_P(Signals, SecondSignal,
                         ::testing::Values(SecondSignalCase{"InterruptTwice", SIGINT, SIGINT, 130},
                                           SecondSignalCase{"TerminateThenHangUp", SIGTERM, SIGHUP, 129}),
                         [](const auto& info) { return std::string(info.param.name); });

// Closing the station's terminal: the download under way stops once its unit
// on the wire is answered, its record is written, and the tally comes last.
TEST_F(SignalTest, AHangUpStopsTheStationWithItsRecordAndSummary)
{
    start_device(330000);
    const std::string log = (dir / "devices.jsonl").string();
    const auto cli = std::make_unique<ChildProcess>(
        std::vector<std::string>{TOVAN_CLI_EXE, "station", "--json", "--image", write_image(3 * 65536 + 1000),
                                 "--port", device->slave_path(), "--log", log},
        err_path);
    std::vector<test::Json> lines;
    ASSERT_TRUE(read_until(*cli, lines, "block", 1)) << stderr_text();
    ASSERT_EQ(cli->signal(SIGHUP), 0);
    ASSERT_TRUE(read_until(*cli, lines, "summary")) << stderr_text();
    EXPECT_EQ(cli->wait(), 129);

    EXPECT_EQ(find(lines, "done")["outcome"].string, "interrupted");
    EXPECT_EQ(find(lines, "summary")["exit"].number, 129);
    const std::string text = test::file_text(log);
    ASSERT_FALSE(text.empty());
    test::Json record;  // its end, after its started record
    ASSERT_TRUE(test::JsonReader::parse(text.substr(text.find('\n') + 1), record)) << text;
    EXPECT_EQ(record["outcome"].string, "interrupted");
    EXPECT_EQ(record["exit"].number, 129);
}

// `tovan-cli send ... | head -n 1`: the reader goes after the first line. The
// download goes on to its end; the lost output is told once, at the end.
TEST_F(SignalTest, OutputThatCannotBeWrittenLeavesTheDownloadWhole)
{
    start_device(0);
    const auto cli = start_cli(write_image(1000), {});
    std::string first;
    ASSERT_TRUE(cli->read_line(first)) << stderr_text();
    cli->close_stdout();
    EXPECT_EQ(cli->wait(), 0) << stderr_text();
    EXPECT_EQ(device.wait(), 0);
    EXPECT_EQ(device->last_image(), image);
    const std::string err = stderr_text();
    const std::string told = "the output could not be written: ";
    const std::size_t at = err.find(told);
    ASSERT_NE(at, std::string::npos) << err;
    EXPECT_NE(err.find("(error " + std::to_string(EPIPE) + ")", at), std::string::npos) << err;
    EXPECT_EQ(err.find(told, at + 1), std::string::npos) << err;
}

}  // namespace
}  // namespace tovan::cli
