// tovan-cli send driven in-process against simulated devices on real
// pseudo-terminals, several at once. Settling waits are recorded, not slept.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "cli/send_command.h"
#include "platform/serial_line.h"
#include "res/texts.h"
#include "station/port_selector.h"
#include "tests/station/log_chain_check.h"
#include "tests/support/child_process.h"
#include "tests/support/csv_reader.h"
#include "tests/support/decimal_comma_locale.h"
#include "tests/support/fake_ports.h"
#include "tests/support/file_bytes.h"
#include "tests/support/json_reader.h"
#include "tests/support/random_bytes.h"
#include "tests/support/serving_device.h"
#include "text/text_fill.h"

namespace tovan::cli {

using namespace station;
namespace {

namespace fs = std::filesystem;

using test::ServingDevice;

sim::Fault refusal(std::uint16_t code)
{
    sim::Fault f;
    f.kind = sim::Fault::Kind::Refuse;
    f.refusal_code = code;
    return f;
}

sim::Fault accepted_twice(unsigned pause_ms)
{
    sim::Fault f;
    f.kind = sim::Fault::Kind::Twice;
    f.second_accept_ms = pause_ms;
    return f;
}

sim::Fault junk_first(unsigned bytes)
{
    sim::Fault f;
    f.kind = sim::Fault::Kind::Junk;
    f.junk_bytes = bytes;
    return f;
}

class SendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir);
        test::write_file(image_path, image);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs send with captured output; the settling waits are recorded.
    int send(const std::vector<std::string>& ports, OutputMode mode)
    {
        SendOptions options;
        for (const std::string& port : ports)
            options.ports.push_back({port});
        options.image = image_path;
        options.mode = mode;
        options.log = log;
        options.expected = expected;
        options.roots = roots;
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        SendIo io{out, err, [this](unsigned ms, const StopRequest& s, const std::function<void(unsigned)>& tick) {
                      settles += ms;
                      tick(ms);
                      if (in_settling)
                          in_settling();
                      if (stop_in_settling)
                          stop.request(kExitInterrupted);
                      if (held_in_settling) {
                          held_in_settling();
                          s.wait_for(10000);  // a wait that only its stop cuts short
                      }
                  }};
        const int status = run_send(options, io, stop);
        stdout_text = test::take_text(out);
        stderr_text = test::take_text(err);
        return status;
    }

    std::vector<test::Json> json_lines() const
    {
        std::vector<test::Json> lines;
        std::size_t from = 0;
        for (std::size_t nl; (nl = stdout_text.find('\n', from)) != std::string::npos; from = nl + 1) {
            test::Json json;
            EXPECT_TRUE(test::JsonReader::parse(stdout_text.substr(from, nl - from), json))
                << stdout_text.substr(from, nl - from);
            lines.push_back(json);
        }
        EXPECT_EQ(from, stdout_text.size()) << "output ends mid-line";
        return lines;
    }

    fs::path dir = fs::temp_directory_path() / ("tovan-send-" + std::to_string(::getpid()));
    std::string image_path = (dir / "image.bin").string();
    const std::vector<std::uint8_t> image = test::random_bytes(150000, 7);  // two data blocks and a tail block
    std::atomic<unsigned> settles{0};
    StopRequest stop;
    bool stop_in_settling = false;  // a stop comes during the first settling wait
    std::function<void()> in_settling;  // run in every settling wait, when set
    std::function<void()> held_in_settling;  // done in each settling wait, which then lasts until cut short
    DiscoveryRoots roots;
    std::string log;                // --log
    std::optional<Sha256Digest> expected;  // --expect-sha256
    std::string stdout_text, stderr_text;
};

TEST_F(SendTest, OneDeviceRefusingLeavesTheOthersDownloadWhole)
{
    ServingDevice good, refusing;
    ASSERT_EQ(good.start(), 0);
    ASSERT_EQ(refusing.start({{2, refusal(2)}}), 0);
    const std::string missing = (dir / "no-such-port").string();

    // Port order decides the exit status: the refusal (6) comes before the missing port (3).
    const int status = send({good->slave_path(), refusing->slave_path(), missing}, OutputMode::Json);
    EXPECT_EQ(good.wait(), 0);
    refusing.wait();
    EXPECT_EQ(status, 6) << stderr_text;
    EXPECT_EQ(good->last_image(), image);
    ASSERT_EQ(refusing->records().size(), 1U);
    EXPECT_FALSE(refusing->records()[0].completed);
    EXPECT_EQ(settles, 15000U);  // one wait, for the device that completed

    std::map<std::string, std::vector<test::Json>> by_port;
    test::Json summary;
    for (const test::Json& line : json_lines()) {
        if (line["event"].string == "summary")
            summary = line;
        else
            by_port[line["port"].string].push_back(line);
    }
    const auto events_of = [&](const std::string& port) {
        std::vector<std::string> events;
        for (const test::Json& line : by_port[port])
            events.push_back(line["event"].string);
        return events;
    };
    using Events = std::vector<std::string>;
    EXPECT_EQ(events_of(good->slave_path()), (Events{"start", "block", "block", "block", "settle", "done"}));
    EXPECT_EQ(events_of(refusing->slave_path()), (Events{"start", "block", "refusal", "done"}));
    EXPECT_EQ(events_of(missing), (Events{"done"}));

    const test::Json& refusal_line = by_port[refusing->slave_path()][2];
    EXPECT_EQ(refusal_line["unit"].number, 2);
    EXPECT_EQ(refusal_line["code"].number, 2);
    EXPECT_EQ(refusal_line["message"].string, "CRCｴﾗｰ");
    // The bytes sent and those the device accepted, in `done` and the summary:
    // the refused block was sent, not accepted.
    const test::Json& good_done = by_port[good->slave_path()].back();
    const test::Json& refused_done = by_port[refusing->slave_path()].back();
    EXPECT_EQ(good_done["bytes_sent"].number, 150586);
    EXPECT_EQ(good_done["bytes_accepted"].number, 150586);
    EXPECT_EQ(refused_done["bytes_sent"].number, 2 * 65792);
    EXPECT_EQ(refused_done["bytes_accepted"].number, 65792);
    EXPECT_EQ(summary["devices"].items[1]["bytes_sent"].number, 2 * 65792);
    EXPECT_EQ(summary["devices"].items[1]["bytes_accepted"].number, 65792);
    EXPECT_EQ(by_port[missing].back()["error_code"].number, ENOENT);

    EXPECT_EQ(summary["exit"].number, 6);
    ASSERT_EQ(summary["devices"].items.size(), 3U);
    const char* outcomes[] = {"completed", "refused", "port-failed"};
    const int exits[] = {0, 6, 3};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(summary["devices"].items[i]["outcome"].string, outcomes[i]);
        EXPECT_EQ(summary["devices"].items[i]["exit"].number, exits[i]);
    }
    // Every failure says what failed and how to fix it.
    EXPECT_NE(stderr_text.find("refused unit 2 with code 2"), std::string::npos) << stderr_text;
    EXPECT_NE(stderr_text.find(missing + ": the port " + missing + " does not exist"), std::string::npos);
}

// send --log keeps a record per port, with the adapter's identity where the
// listing knows it; --expect-sha256 keeps the wrong image off every port.
TEST_F(SendTest, ALogKeepsARecordPerPortAndAWrongImageTouchesNoPort)
{
    ServingDevice good, refusing;
    ASSERT_EQ(good.start(), 0);
    ASSERT_EQ(refusing.start({{1, refusal(2)}}), 0);
    log = (dir / "devices.jsonl").string();
    EXPECT_EQ(send({good->slave_path(), refusing->slave_path()}, OutputMode::Plain), 6) << stderr_text;
    good.wait();
    refusing.wait();
    std::map<std::string, test::Json> records;
    std::istringstream lines(test::file_text(log));
    for (std::string line; std::getline(lines, line);) {
        test::Json json;
        ASSERT_TRUE(test::JsonReader::parse(line, json)) << line;
        records[json["port"].string] = json;
    }
    ASSERT_EQ(records.size(), 2U);  // the last record of each port: its end, after its started record
    EXPECT_EQ(records[good->slave_path()]["outcome"].string, "completed");
    EXPECT_EQ(records[refusing->slave_path()]["outcome"].string, "refused");
    EXPECT_EQ(records[refusing->slave_path()]["refusal_code"].number, 2);
    EXPECT_EQ(records[good->slave_path()]["length"].number, 150000);
    // The head, after the summary: the last record and its line.
    const test::ReadLog read = test::read_log(test::file_text(log), false);
    EXPECT_EQ(read.faults, "");
    ASSERT_EQ(read.records.size(), 4U);
    const std::string head = "log head: record 4, sha256 " + test::line_sha256(read.lines.back()) + "\n";
    EXPECT_TRUE(stdout_text.ends_with("CRCｴﾗｰ\n" + head)) << stdout_text;

    ServingDevice untouched;
    ASSERT_EQ(untouched.start(), 0);
    expected = Sha256Digest{};
    EXPECT_EQ(send({untouched->slave_path()}, OutputMode::Plain), 4);
    EXPECT_NE(stderr_text.find("but " + std::string(64, '0') + " was expected"), std::string::npos) << stderr_text;
    EXPECT_EQ(untouched->bytes_received(), 0U);
}

// Under a decimal-comma locale (a program beside ours may set one) every
// number keeps its '.': the JSON output and both log forms parse, and the
// plain summary shows seconds as "1.2 s".
TEST_F(SendTest, NumbersKeepTheirPointUnderADecimalCommaLocale)
{
    const test::DecimalComma comma;
    ASSERT_TRUE(comma.made()) << "localedef could not make de_DE.UTF-8";
    const std::regex point(R"(\d+\.\d{3})");
    for (const char* name : {"devices.jsonl", "devices.csv"}) {
        ServingDevice device;
        ASSERT_EQ(device.start(), 0);
        log = (dir / name).string();
        EXPECT_EQ(send({device->slave_path()}, OutputMode::Json), 0) << stderr_text;
        device.wait();
        const std::vector<test::Json> lines = json_lines();  // every line parses
        ASSERT_FALSE(lines.empty());
        EXPECT_GT(lines.back()["devices"].items.at(0)["seconds"].number, 0.0) << stdout_text;
        // The device's started record (0 seconds), then its end.
        const std::string text = test::file_text(log);
        if (fs::path(log).extension() == ".csv") {
            const auto rows = test::csv_rows(text);
            ASSERT_EQ(rows.size(), 3U) << text;
            ASSERT_EQ(rows[2].size(), rows[0].size()) << text;
            EXPECT_TRUE(std::regex_match(rows[2][14], point)) << rows[0][14] << " " << rows[2][14];
        } else {
            test::Json record;
            ASSERT_TRUE(test::JsonReader::parse(text.substr(text.find('\n') + 1), record)) << text;
            EXPECT_GT(record["seconds"].number, 0.0) << text;
        }
    }
    ServingDevice device;
    ASSERT_EQ(device.start(), 0);
    log.clear();
    EXPECT_EQ(send({device->slave_path()}, OutputMode::Plain), 0) << stderr_text;
    device.wait();
    EXPECT_TRUE(std::regex_search(stdout_text, std::regex(R"(  \d+\.\d s  )"))) << stdout_text;
}

// --log naming the image, by its own name or a link: nothing is sent or
// written, and the image stays as it was.
TEST_F(SendTest, ALogThatIsTheImageIsRefusedBeforeAnyPort)
{
    fs::create_symlink(image_path, dir / "link.jsonl");
    for (const std::string& named : {image_path, (dir / "link.jsonl").string()}) {
        ServingDevice untouched;
        ASSERT_EQ(untouched.start(), 0);
        log = named;
        EXPECT_EQ(send({untouched->slave_path()}, OutputMode::Plain), 9) << named;
        EXPECT_NE(stderr_text.find("the log " + named + " is the image being sent"), std::string::npos) << stderr_text;
        EXPECT_EQ(untouched->bytes_received(), 0U);
        EXPECT_EQ(test::file_bytes(image_path), image);
    }
}

TEST_F(SendTest, PlainOutputEndsWithASummaryRowPerPortInOrder)
{
    ServingDevice a, b;
    ASSERT_EQ(a.start(), 0);
    ASSERT_EQ(b.start(), 0);
    EXPECT_EQ(send({a->slave_path(), b->slave_path()}, OutputMode::Plain), 0) << stderr_text;
    a.wait();
    b.wait();
    EXPECT_EQ(a->last_image(), image);
    EXPECT_EQ(b->last_image(), image);
    const std::size_t summary = stdout_text.find("summary:");
    ASSERT_NE(summary, std::string::npos) << stdout_text;
    const std::size_t row_a = stdout_text.find(a->slave_path() + " ", summary);
    const std::size_t row_b = stdout_text.find(b->slave_path() + " ", summary);
    ASSERT_NE(row_a, std::string::npos);
    ASSERT_NE(row_b, std::string::npos);
    EXPECT_LT(row_a, row_b);
    EXPECT_NE(stdout_text.find("completed", row_a), std::string::npos);
    EXPECT_NE(stdout_text.find(a->slave_path() + ": ファイルの送信は完了しました。"), std::string::npos);
    EXPECT_TRUE(stderr_text.empty()) << stderr_text;
}

// An image of 0 bytes is legal but seldom the one meant: it is told, and sent.
TEST_F(SendTest, AnEmptyImageIsToldAndSentAllTheSame)
{
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "empty" : "150000 bytes");
        const std::vector<std::uint8_t> bytes = empty ? std::vector<std::uint8_t>{} : image;
        test::write_file(image_path, bytes);
        ServingDevice device;
        ASSERT_EQ(device.start(), 0);
        EXPECT_EQ(send({device->slave_path()}, OutputMode::Plain), 0) << stderr_text;
        device.wait();
        EXPECT_EQ(device->last_image(), bytes);
        const std::string notice = fill_text(text::kCliEmptyImage, {image_path});
        EXPECT_EQ(stderr_text.find(notice) != std::string::npos, empty) << stderr_text;
    }
}

// A stop asked for before the run: every device sends its start frame, has
// it answered, and stops there; the status is the stop's.
TEST_F(SendTest, AStopEndsEveryDeviceAfterItsUnitIsAnswered)
{
    ServingDevice a, b;
    ASSERT_EQ(a.start(), 0);
    ASSERT_EQ(b.start(), 0);
    stop.request(kExitTerminated);
    EXPECT_EQ(send({a->slave_path(), b->slave_path()}, OutputMode::Json), 143);
    const auto lines = json_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["event"].string, "summary");
    EXPECT_EQ(lines.back()["exit"].number, 143);
    for (ServingDevice* device : {&a, &b}) {
        const std::string port = (*device)->slave_path();
        bool done = false;
        for (const test::Json& line : lines) {
            if (line["event"].string != "done" || line["port"].string != port)
                continue;
            done = true;
            EXPECT_EQ(line["outcome"].string, "interrupted");
            EXPECT_EQ(line["unit"].number, 0);
            EXPECT_EQ(line["exit"].number, 143);
        }
        EXPECT_TRUE(done) << port;
        EXPECT_NE(stderr_text.find(port + ": interrupted after unit 0; units 1 to 3 were not sent"),
                  std::string::npos)
            << stderr_text;
        device->wait();  // the port is closed: the device has stopped waiting
        ASSERT_EQ((*device)->records().size(), 1U);
        EXPECT_EQ((*device)->records()[0].unit_sizes, std::vector<std::uint32_t>{8});
    }
    EXPECT_EQ(settles, 0U);
}

TEST_F(SendTest, AStopWhileSettlingSaysTheDeviceHasEverything)
{
    ServingDevice device;
    ASSERT_EQ(device.start(), 0);
    stop_in_settling = true;
    EXPECT_EQ(send({device->slave_path()}, OutputMode::Plain), 130);
    device.wait();
    EXPECT_EQ(device->last_image(), image);
    EXPECT_NE(stderr_text.find(text::kCliStopping), std::string::npos) << stderr_text;
    const std::string said = device->slave_path() +
                             ": interrupted in settling wait 1 of 1: the device has all the data";
    EXPECT_NE(stderr_text.find(said), std::string::npos) << stderr_text;
    const std::size_t summary = stdout_text.find("summary:");
    ASSERT_NE(summary, std::string::npos) << stdout_text;
    EXPECT_NE(stdout_text.find(device->slave_path() + "  interrupted", summary), std::string::npos)
        << stdout_text;
    EXPECT_EQ(stdout_text.find(text::kCompletionCaption), std::string::npos) << stdout_text;
}

// The protocol numbers no reply, so a device that answers a unit twice puts
// the host a reply behind: unnoticed, the accept of one block is read as the
// reply to the next, and a refused tail block ends "completed". Every byte
// that answers nothing asked ends the download as a stray reply instead;
// bytes that come but make no reply frame are no reply, and say so.
TEST_F(SendTest, BytesThatAnswerNoUnitNeverEndCompleted)
{
    const struct {
        const char* name;
        std::map<unsigned, sim::Fault> faults;
        std::string outcome;
        std::optional<unsigned> unit;  // none where the pause decides
        std::string message;           // empty where the unit decides
        std::string hint;
        std::optional<unsigned> settles;
    } cases[] = {
        {"block 1 accepted twice at once, the tail refused",
         {{1, accepted_twice(0)}, {3, refusal(2)}}, "stray-reply", 1,
         "応答ｴﾗｰ\nﾌﾞﾛｯｸ1の応答の後に、要求していないﾃﾞｰﾀを受信しました。\n"
         "送信結果は信頼できません。機器を確認して、もう一度送信して下さい",
         "sent 8 byte(s) that no unit asked for after its reply to unit 1", 0},
        // The second accept comes while block 2 goes out and is read as its
        // reply: the host is a reply behind from then on, found before a
        // later unit or after the tail, as the device's bytes come.
        {"block 1 accepted again while block 2 is sent, the tail refused",
         {{1, accepted_twice(300)}, {3, refusal(2)}}, "stray-reply", {},
         "", "sent 8 byte(s) that no unit asked for after its reply to unit", {}},
        {"the tail accepted twice at once", {{3, accepted_twice(0)}}, "stray-reply", 3,
         text::kStrayAfterTail, "after its reply to unit 3", 0},
        {"the tail accepted again in the settling wait", {{3, accepted_twice(300)}}, "stray-reply", 3,
         text::kStrayAfterTail, "after its reply to unit 3", 15000},
        // 3 junk bytes and the accept's first 5 in the first read, its last 3
        // in the second: no read starts with a reply mark.
        {"three junk bytes before block 2's accept", {{2, junk_first(3)}}, "no-reply", 2,
         text::kNoReplyFrame, "answered unit 2 with 11 byte(s) that make no reply frame", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServingDevice device;
        ASSERT_EQ(device.start(c.faults), 0);
        settles = 0;
        // Each settling wait lasts until the device has ended, its last
        // bytes out; the kernel hands them to the host's side of the
        // pseudo-terminal a moment after.
        in_settling = [&device] {
            device.wait();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        };
        log = (dir / "devices.jsonl").string();
        fs::remove(log);

        EXPECT_EQ(send({device->slave_path()}, OutputMode::Json), 7) << stderr_text;
        device.stop();
        test::Json record;  // the end, after the started record
        const std::string text = test::file_text(log);
        ASSERT_TRUE(test::JsonReader::parse(text.substr(text.find('\n') + 1), record)) << text;
        EXPECT_EQ(record["outcome"].string, c.outcome);
        EXPECT_EQ(record["exit"].number, 7);
        if (c.unit) {
            EXPECT_EQ(record["unit"].number, *c.unit);
        }
        if (!c.message.empty()) {
            EXPECT_EQ(record["message"].string, c.message);
        }
        EXPECT_NE(stderr_text.find(c.hint), std::string::npos) << stderr_text;
        EXPECT_EQ(stdout_text.find("completed"), std::string::npos) << stdout_text;
        if (c.settles) {
            EXPECT_EQ(settles, *c.settles);
        }
    }
    in_settling = nullptr;
}

// Another program holding a port as a serial program does (its lock and
// exclusive use) until the test ends it; only system calls after the fork.
class PortHolderProcess {
public:
    explicit PortHolderProcess(const std::string& port)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // Nothing of the test's own comes along (the simulated device's
            // end of the line among it): the pipe moves to 0, the rest goes.
            if (::dup2(ready[1], 0) != 0 || ::close_range(3, ~0U, 0) != 0)
                ::_exit(1);
            const int fd = ::open(port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0)
                ::_exit(1);
            [[maybe_unused]] const ssize_t n = ::write(0, "h", 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        holding_ = pid_ > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~PortHolderProcess()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool holding() const { return holding_; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    bool holding_ = false;
};

TEST_F(SendTest, AHeldPortNamesItsHolder)
{
    ServingDevice device;
    ASSERT_EQ(device.start(), 0);
    const PortHolderProcess holder(device->slave_path());
    ASSERT_TRUE(holder.holding());
    EXPECT_EQ(send({device->slave_path()}, OutputMode::Quiet), 3);
    EXPECT_NE(stderr_text.find("is held by another program (pid " + std::to_string(holder.pid())),
              std::string::npos)
        << stderr_text;
    EXPECT_TRUE(stdout_text.empty()) << stdout_text;
}

TEST_F(SendTest, ImageProblemsStopTheRunBeforeAnyPortIsOpened)
{
    const fs::path large = dir / "large.bin";
    std::ofstream(large).flush();
    fs::resize_file(large, 0x80000000ULL);  // sparse
    const fs::path fifo = dir / "fifo.bin";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    // Another program writing the image holds its lock.
    const int writer = ::open(image_path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    const struct {
        std::string image;
        std::string text;
    } cases[] = {
        {(dir / "missing.bin").string(), "No such file or directory (error 2)"},
        {large.string(), "is 2147483648 bytes: images must be smaller than 2 GiB"},
        {fifo.string(), "fifo.bin is not a regular file: name the image file itself"},
        {image_path, "another program is writing the image " + image_path + ": wait until it has finished"},
    };
    for (const auto& c : cases) {
        image_path = c.image;
        // The port does not exist: a port failure (3) would show that it was tried.
        EXPECT_EQ(send({(dir / "no-port").string()}, OutputMode::Json), 4);
        EXPECT_NE(stderr_text.find(c.text), std::string::npos) << stderr_text;
        const auto lines = json_lines();
        ASSERT_EQ(lines.size(), 1U);
        EXPECT_EQ(lines[0]["event"].string, "summary");
        EXPECT_EQ(lines[0]["exit"].number, 4);
    }
    ::close(writer);
}

TEST_F(SendTest, ASelectorFindsTheDeviceThatGetsTheImage)
{
    ServingDevice device;
    ASSERT_EQ(device.start(), 0);
    test::FakePorts fake;
    fake.add_usb("ttyUSB0", "0403", "6001", "A1", "ftdi_sio", "1-1", device->slave_path());
    fake.add_usb("ttyUSB1", "0403", "6001", "A2", "ftdi_sio", "1-2");
    std::vector<std::string> ports;
    Failure failure;
    ASSERT_EQ(resolve_ports({{"serial:A1"}}, fake.roots(), ports, failure), 0) << failure.message;
    EXPECT_EQ(send(ports, OutputMode::Quiet), 0) << stderr_text;
    device.wait();
    EXPECT_EQ(device->last_image(), image);
}

// A device gone while it stores the image (its line hung up and its node
// gone with it, or its adapter taken out while the line stays up) has not
// stored it: send watches each device through its settling waits as the
// station does, and reports it removed while storing, never completed.
TEST_F(SendTest, ADeviceGoneInItsSettlingWaitIsRemovedWhileStoring)
{
    for (const bool hung_up : {true, false}) {
        std::optional<ServingDevice> device(std::in_place);
        ASSERT_EQ(device->start(), 0);
        test::FakePorts fake;
        fake.add_usb("ttyUSB0", "0403", "6001", "A1", "ftdi_sio", "1-1", (*device)->slave_path());
        roots = fake.roots();
        held_in_settling = [&] {
            if (hung_up)
                device.reset();  // the simulator ends: its pseudo-terminal hangs up and its node goes
            else
                fake.remove_usb("ttyUSB0", "A1", "1-1");
        };
        EXPECT_EQ(send({fake.dev("ttyUSB0")}, OutputMode::Json), 5) << hung_up;
        const auto lines = json_lines();
        ASSERT_GE(lines.size(), 2U) << stdout_text;
        const test::Json& done = lines[lines.size() - 2];
        EXPECT_EQ(done["event"].string, "done") << hung_up;
        EXPECT_EQ(done["outcome"].string, "removed-while-storing") << hung_up;
        EXPECT_NE(stderr_text.find(fill_text(text::kCliRemovedWhileStoring, {"1", "1"})), std::string::npos)
            << stderr_text;
        EXPECT_EQ(lines.back()["exit"].number, 5) << hung_up;
    }
}

// A run that ends before any device is tried still ends with its summary in
// JSON: the log that cannot be opened (after its event) and the image.
TEST_F(SendTest, ARunEndingBeforeAnyDeviceEndsWithItsJsonSummary)
{
    test::write_file(dir / "a-file", {});
    log = (dir / "a-file" / "devices.jsonl").string();
    EXPECT_EQ(send({(dir / "no-port").string()}, OutputMode::Json), 9);
    const auto lines = json_lines();
    ASSERT_EQ(lines.size(), 2U) << stdout_text;
    EXPECT_EQ(lines[0]["event"].string, "log-failed");
    EXPECT_EQ(lines[0]["log"].string, log);
    EXPECT_EQ(lines[0]["error"].number, ENOTDIR);
    EXPECT_EQ(lines[1]["event"].string, "summary");
    EXPECT_EQ(lines[1]["exit"].number, 9);
    EXPECT_EQ(lines[1]["message"].string, lines[0]["message"].string);
    EXPECT_TRUE(lines[1]["devices"].items.empty());
}

// One port named twice is refused before anything is sent, with a summary in JSON.
TEST_F(SendTest, APortNamedTwiceEndsWithAJsonSummary)
{
    ServingDevice device;
    ASSERT_EQ(device.start(), 0);
    test::ChildProcess cli({TOVAN_CLI_EXE, "send", "--json", "--port", device->slave_path(), "--port",
                            device->slave_path(), image_path},
                           (dir / "stderr").string());
    ASSERT_TRUE(cli.started());
    std::string line;
    ASSERT_TRUE(cli.read_line(line));
    EXPECT_EQ(cli.wait(), 2);
    test::Json summary;
    ASSERT_TRUE(test::JsonReader::parse(line, summary)) << line;
    EXPECT_EQ(summary["event"].string, "summary");
    EXPECT_EQ(summary["exit"].number, 2);
    EXPECT_NE(summary["message"].string.find("named more than once"), std::string::npos) << line;
    EXPECT_NE(test::file_text(dir / "stderr").find("named more than once"), std::string::npos);
    EXPECT_TRUE(device->records().empty());
}

}  // namespace
}  // namespace tovan::cli
