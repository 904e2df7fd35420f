// Every output of a send, byte for byte: one scripted run of three devices
// (one completes after a settling wait, one is refused, one is stopped)
// through each output, on a clock the script sets, against the outputs kept
// in tests/cli/golden.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <vector>

#include "cli/reporter.h"
#include "cli/send_command.h"
#include "res/texts.h"
#include "tests/support/control_bytes.h"
#include "tests/support/file_bytes.h"

namespace tovan::cli {

using namespace station;
namespace {

// The name serves twice: as the stem of the golden files' names and as the suffix of the test's
// name.
struct Output {
    const char* name;
    OutputMode mode;
};

// GoogleTest finds this function by its name and argument type and uses it to print the parameter.
// Without it a failure would show the struct's raw bytes.
void PrintTo(const Output& o, std::ostream* os) { *os << o.name; }

// Uses EXPECT because GoogleTest's ASSERT macros can only return from a void function. A golden
// file that is absent is thus reported by name, and the caller's comparison still runs.
std::string golden(const std::string& name)
{
    const std::string path = std::string(TOVAN_CLI_GOLDEN_DIR) + "/" + name;
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << name;
    return test::file_text(path);
}

// A unit of `size` bytes whose every byte is known.
struct ScriptUnit {
    // unit points into bytes, so a ScriptUnit must outlive every event that carries its unit, and
    // a copy's unit would still point at the first object's bytes. The script keeps its units as
    // locals and passes them by reference.
    ScriptUnit(UnitKind kind, unsigned index, std::size_t size) : bytes(size)
    {
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 7 + index);
        unit = {kind, index, bytes.data(), bytes.size()};
    }
    std::vector<std::uint8_t> bytes;
    Unit unit;
};

class ReporterOutput : public ::testing::TestWithParam<Output> {
protected:
    // Runs the script with `trace`; fills `out` and `err`.
    void run(TraceOptions trace)
    {
        std::FILE* out_file = std::tmpfile();
        std::FILE* err_file = std::tmpfile();
        ASSERT_TRUE(out_file && err_file);
        {
            // The reporter reads this variable through the lambda's reference, so now is declared
            // first and outlives it. The block destroys the reporter before the files are read, so
            // whatever it still writes at its end is captured.
            double now = 1000.0;
            const auto reporter = make_reporter(GetParam().mode, out_file, err_file, trace, [&now] { return now; });
            script(*reporter, now);
        }
        out = test::take_text(out_file);
        err = test::take_text(err_file);
    }

    // What a send's engine tells of the run, every wire trace event
    // included: the output shows those only when its trace is on.
    static void script(Reporter& r, double& now)
    {
        namespace on = station::event;
        const ImageLayout layout = *layout_for(70000);  // one data block and a tail block
        const auto frame = make_start_frame(layout);
        const std::uint8_t ack[kFrameSize] = {0x06, 0x51, 0x22, 0x00, 0x01, 0x12, 0x34, 0x00};
        const ScriptUnit start(UnitKind::StartFrame, 0, kFrameSize);
        const ScriptUnit block(UnitKind::DataBlock, 1, kBlockWire);
        const ScriptUnit tail(UnitKind::TailBlock, 2, layout.tail_wire_size());
        const auto progress = [&r](std::size_t slot, const DownloadEvent& event) {
            r.notify(on::Progress{slot, event});
        };
        // An accepted unit is always these three events in this order: written, reply read,
        // accepted.
        const auto send_unit = [&](std::size_t slot, const ScriptUnit& u) {
            progress(slot, tovan::event::UnitWritten{u.unit});
            progress(slot, tovan::event::ReplyRead{ack, kFrameSize, false});
            progress(slot, tovan::event::UnitAccepted{u.unit});
        };
        const auto finished = [&r](std::size_t slot, const DeviceResult& result, const std::string& hint) {
            r.notify(on::Finished{slot, result, hint});
        };

        r.notify(on::SlotAdded{0, "COM3", false});
        r.notify(on::SlotAdded{1, "COM4", false});
        r.notify(on::SlotAdded{2, "COM5", false});
        progress(0, tovan::event::Started{layout});
        progress(1, tovan::event::Started{layout});
        // Time passes only where the script adds to now, so any elapsed time an output shows is
        // the same on every run.
        now += 0.25;
        send_unit(0, start);
        send_unit(1, start);
        now += 5.5;
        send_unit(0, block);
        // Slot 1's block is written and answered, but no UnitAccepted follows as it does in
        // send_unit. A message and the refusal come instead, while slot 0 goes on.
        progress(1, tovan::event::UnitWritten{block.unit});
        progress(1, tovan::event::ReplyRead{frame.data(), 3, true});
        progress(1, tovan::event::Message{"CRCｴﾗｰ"});
        DeviceResult refused;
        refused.port = "COM4";
        refused.outcome.result = DownloadResult::Refused;
        refused.outcome.refusal_code = 2;
        refused.unit = 1;
        refused.layout = layout;
        // The slot started at 1000.0 and the clock has since moved by 0.25 and 5.5 seconds. The
        // result carries its own figure, so a change to the steps above has to be made here too.
        refused.seconds = 5.75;
        refused.message = "CRCｴﾗｰ";
        finished(1, refused, "the device refused unit 1 with code 2\ncheck the image and send it again");
        now += 1.0;
        progress(2, tovan::event::Started{layout});
        // The stop arrives after slot 2 has started and before its first unit. The unit is still
        // sent and accepted, so the device ends interrupted after unit 0 and not in the middle of
        // it.
        r.notify(on::Stopping{});
        send_unit(2, start);
        DeviceResult stopped;
        stopped.port = "COM5";
        stopped.outcome.result = DownloadResult::Interrupted;
        stopped.unit = 0;
        stopped.layout = layout;
        stopped.seconds = 0.5;
        // The text is made from the result itself, so the outcome, unit and layout must be set
        // before this call.
        stopped.message = interruption_text(stopped);
        r.notify(on::SlotMessage{2, stopped.message, on::SlotMessage::About::Ending, {}});
        finished(2, stopped, "");
        now += 0.5;
        send_unit(0, tail);
        // The wait is given in milliseconds and follows the clock: 15000 at first, 7800 left after
        // 7.2 seconds, and nothing left after 7.8 more, when the device completes.
        r.notify(on::Settling{0, 0, 1, 15000, true});
        now += 7.2;
        r.notify(on::Settling{0, 0, 1, 7800, false});
        now += 7.8;
        progress(0, tovan::event::Completed{});
        DeviceResult completed;
        completed.port = "COM3";
        // Every unit of this device was accepted, so both counts are the full download length.
        // outcome.result is not set here, since its default already stands for a completed
        // download.
        completed.outcome.bytes_sent = layout.download_length();
        completed.outcome.bytes_accepted = layout.download_length();
        completed.layout = layout;
        completed.unit = 2;
        completed.settle_wait = 1;
        completed.seconds = 22.05;
        finished(0, completed, "");
        on::Ended ended;
        ended.exit_status = kExitInterrupted;
        // The results go in slot order, 0, 1, 2, though the devices finished in the order 1, 2, 0.
        ended.results = {completed, refused, stopped};
        r.notify(ended);
    }

    std::string out, err;
};

TEST_P(ReporterOutput, IsAsKept)
{
    const std::string name = GetParam().name;
    // The script sends the wire events in this run too. With both trace options off, the output
    // has to leave them out by itself.
    run({});
    EXPECT_EQ(out, golden(name + ".out"));
    EXPECT_EQ(err, golden("send.stderr"));  // the same in every output
}

TEST_P(ReporterOutput, WithTheTraceIsAsKept)
{
    const std::string name = GetParam().name;
    // The same script with both trace options on is compared with a golden file of its own.
    run({true, true});
    EXPECT_EQ(out, golden(name + "-trace.out"));
    EXPECT_EQ(err, golden("send.stderr"));  // the trace goes to stdout alone
}

// An image that cannot be opened ends the run before any port is touched.
TEST_P(ReporterOutput, AnImageFailureIsAsKept)
{
    const std::string name = GetParam().name;
    SendOptions options;
    // COM3 is never opened, so the test needs no such port. The exit status shows that the image
    // was what failed.
    options.ports = {{"COM3"}};
    options.image = "no-such-image.bin";
    options.mode = GetParam().mode;
    std::FILE* out_file = std::tmpfile();
    std::FILE* err_file = std::tmpfile();
    ASSERT_TRUE(out_file && err_file);
    StopRequest stop;
    EXPECT_EQ(run_send(options, SendIo{out_file, err_file, sleep_settle}, stop), kExitImage);
    out = test::take_text(out_file);
    err = test::take_text(err_file);
    EXPECT_EQ(out, golden(name + "-no-image.out"));
    EXPECT_EQ(err, golden("no-image.stderr"));
}

// Text from outside the program, in every place the outputs people read show
// it: control characters and invalid UTF-8 escaped, Japanese unchanged.
class OutsideTextOutput : public ::testing::TestWithParam<Output> {};

TEST_P(OutsideTextOutput, ReachesTheTerminalEscaped)
{
    // Holds an escape sequence that sets a terminal's title, closed by a bell, and a carriage
    // return that could overwrite the start of the line.
    const std::string port = "ポート\x1b]0;title\x07\r1";
    std::FILE* out_file = std::tmpfile();
    std::FILE* err_file = std::tmpfile();
    ASSERT_TRUE(out_file && err_file);
    {
        double now = 1000.0;
        namespace on = station::event;
        const auto r = make_reporter(GetParam().mode, out_file, err_file, {}, [&now] { return now; });
        r->notify(on::TallyChanged{});
        r->notify(on::SlotAdded{0, port});
        PortInfo identity;
        identity.vendor_id = "0403";
        identity.product_id = "6001";
        // 0xff is never valid in UTF-8. The pair 0xc2 0x9b is valid, but it encodes U+009B, a
        // control character that some terminals take as the start of an escape sequence, so
        // checking for valid UTF-8 alone would let it through.
        identity.serial = "SN\x1b[31m\xff\xc2\x9b";
        r->notify(on::Plugged{0, identity});
        r->notify(on::Progress{0, tovan::event::Started{*layout_for(70000)}});
        r->notify(on::SlotMessage{0, "CRC\x07ｴﾗｰ", on::SlotMessage::About::Ending, {}});
        DeviceResult refused;
        refused.port = port;
        refused.outcome.result = DownloadResult::Refused;
        refused.message = "CRC\x07ｴﾗｰ";
        // The port's name also comes in through the hint, a sentence already put together, so
        // escaping the port field alone would not be enough.
        r->notify(on::Finished{0, refused, "the device on " + port + " refused unit 1"});
        r->notify(on::RemoveDevice{0});
        on::Ended ended;
        ended.exit_status = 6;
        ended.results = {refused};
        r->notify(ended);
    }
    std::string out = test::take_text(out_file);
    const std::string err = test::take_text(err_file);
    // The live view's own moves: up to its first line, and clear below.
    out = std::regex_replace(out, std::regex("\x1b\\[[0-9]+F\x1b\\[2K\x1b\\[E\x1b\\[J\x1b\\[F"), "");
    // With the live view's own cursor moves taken out, any control byte left over would have come
    // from the text passed in.
    EXPECT_EQ(test::control_bytes(out), "") << out;
    EXPECT_EQ(test::control_bytes(err), "") << err;
    const std::string shown_port = "ポート\\x1b]0;title\\x07\\x0d1";
    // The plugged-in line goes to stdout, while the device's message and the hint go to stderr, so
    // each stream is searched for its own share.
    EXPECT_NE(out.find(shown_port + ": plugged in usb:0403:6001:SN\\x1b[31m\\xff\\xc2\\x9b"), std::string::npos)
        << out;
    EXPECT_NE(err.find(shown_port + ": CRC\\x07ｴﾗｰ"), std::string::npos) << err;
    EXPECT_NE(err.find("the device on " + shown_port + " refused unit 1"), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Outputs, OutsideTextOutput,
                         ::testing::Values(Output{"terminal", OutputMode::Terminal},
                                           Output{"plain", OutputMode::Plain}),
                         [](const auto& info) { return std::string(info.param.name); });

// A port name too long for the table gets a line of its own; the columns of
// every row stay where the header puts them.
TEST(SummaryTable, ALongPortNameKeepsEveryColumn)
{
    DeviceResult long_named, short_named;
    // The prefix has 20 characters, so the name is 520 long, far beyond any column the table could
    // set aside for it.
    long_named.port = "/dev/serial/by-path/" + std::string(500, 'p');
    long_named.outcome.result = DownloadResult::Refused;
    long_named.outcome.bytes_sent = 131584;
    long_named.seconds = 1.5;
    long_named.message = "CRCｴﾗｰ";
    short_named.port = "COM3";
    short_named.outcome.bytes_sent = 150586;
    std::FILE* out_file = std::tmpfile();
    ASSERT_TRUE(out_file);
    station::event::Ended ended;
    ended.exit_status = 6;
    ended.results = {long_named, short_named};
    // Only Ended is sent, with no slot added before it: the table is built from the results alone.
    // The reporter is a temporary and is gone at the end of this statement, before the file is
    // read.
    make_reporter(OutputMode::Plain, out_file, stderr, {}, [] { return 0.0; })->notify(ended);
    const std::string out = test::take_text(out_file);

    std::vector<std::string> lines;
    // Each turn takes the text up to the next newline and goes on after it. Text following the
    // last newline would not be counted as a line.
    for (std::size_t from = 0, nl; (nl = out.find('\n', from)) != std::string::npos; from = nl + 1)
        lines.push_back(out.substr(from, nl - from));
    ASSERT_EQ(lines.size(), 5U) << out;  // summary:, the header, the long name, its row, the short one's row
    // The header gives the column's position, and both rows are held to it, so the test does not
    // depend on a fixed width.
    const std::size_t outcome_at = lines[1].find("OUTCOME");
    EXPECT_EQ(lines[2], long_named.port);
    // The long name stands alone on the line before, and this row leaves the name's column blank,
    // which keeps the outcome under its heading.
    EXPECT_EQ(lines[3].find("refused"), outcome_at) << lines[3];
    EXPECT_NE(lines[3].find("131584      1.5 s  CRCｴﾗｰ"), std::string::npos) << lines[3];
    // rfind with position 0 can only match at the very start, so this checks that the line begins
    // with the short name.
    EXPECT_EQ(lines[4].rfind("COM3 ", 0), 0U) << lines[4];
    EXPECT_EQ(lines[4].find("completed"), outcome_at) << lines[4];
    EXPECT_NE(lines[4].find("150586"), std::string::npos) << lines[4];
}

// The three ReporterOutput tests run once for each of the four modes, twelve in all. The name
// given by the lambda becomes the end of each test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Outputs, ReporterOutput,
                         ::testing::Values(Output{"terminal", OutputMode::Terminal},
                                           Output{"plain", OutputMode::Plain},
                                           Output{"json", OutputMode::Json},
                                           Output{"quiet", OutputMode::Quiet}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tovan::cli
