// Every output of a send, byte for byte: one scripted run of three devices
// (one completes after a settling wait, one is refused, one is stopped)
// through each output, on a clock the script sets, against the outputs kept
// in tests/cli/golden.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "cli/reporter.h"
#include "cli/send_command.h"
#include "res/texts.h"
#include "tests/support/file_bytes.h"

namespace tovan::cli {
namespace {

struct Output {
    const char* name;
    OutputMode mode;
};

void PrintTo(const Output& o, std::ostream* os) { *os << o.name; }

std::string golden(const std::string& name)
{
    const std::string path = std::string(TOVAN_CLI_GOLDEN_DIR) + "/" + name;
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << name;
    return test::file_text(path);
}

// A unit of `size` bytes whose every byte is known.
struct ScriptUnit {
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
            double now = 1000.0;
            const auto reporter = make_reporter(GetParam().mode, out_file, err_file, trace,
                                                {"COM3", "COM4", "COM5"}, [&now] { return now; });
            script(*reporter, now);
        }
        out = test::take_text(out_file);
        err = test::take_text(err_file);
    }

    static void script(Reporter& r, double& now)
    {
        const ImageLayout layout = *layout_for(70000);  // one data block and a tail block
        const auto frame = make_start_frame(layout);
        const std::uint8_t ack[kFrameSize] = {0x06, 0x51, 0x22, 0x00, 0x01, 0x12, 0x34, 0x00};
        const ScriptUnit start(UnitKind::StartFrame, 0, kFrameSize);
        const ScriptUnit block(UnitKind::DataBlock, 1, kBlockWire);
        const ScriptUnit tail(UnitKind::TailBlock, 2, layout.tail_wire_size());
        const auto send_unit = [&](std::size_t device, const ScriptUnit& u) {
            if (r.trace().on) {
                r.written(device, u.unit);
                r.reply_read(device, ack, kFrameSize, false);
            }
            r.accepted(device, u.unit);
        };

        r.started(0, layout);
        r.started(1, layout);
        now += 0.25;
        send_unit(0, start);
        send_unit(1, start);
        now += 5.5;
        send_unit(0, block);
        if (r.trace().on) {
            r.written(1, block.unit);
            r.reply_read(1, frame.data(), 3, true);
        }
        r.message(1, "CRCｴﾗｰ");
        DeviceResult refused;
        refused.port = "COM4";
        refused.outcome.result = DownloadResult::Refused;
        refused.outcome.refusal_code = 2;
        refused.unit = 1;
        refused.layout = layout;
        refused.seconds = 5.75;
        refused.message = "CRCｴﾗｰ";
        r.finished(1, refused, "the device refused unit 1 with code 2\ncheck the image and send it again");
        now += 1.0;
        r.started(2, layout);
        r.stopping();
        send_unit(2, start);
        DeviceResult stopped;
        stopped.port = "COM5";
        stopped.outcome.result = DownloadResult::Interrupted;
        stopped.unit = 0;
        stopped.layout = layout;
        stopped.seconds = 0.5;
        stopped.message = interruption_text(stopped);
        r.message(2, stopped.message);
        r.finished(2, stopped, "");
        now += 0.5;
        send_unit(0, tail);
        r.settling(0, 0, 1, 15000, true);
        now += 7.2;
        r.settling(0, 0, 1, 7800, false);
        now += 7.8;
        r.completed(0);
        DeviceResult completed;
        completed.port = "COM3";
        completed.outcome.bytes_sent = layout.download_length();
        completed.layout = layout;
        completed.unit = 2;
        completed.settle_wait = 1;
        completed.seconds = 22.05;
        r.finished(0, completed, "");
        r.summary({completed, refused, stopped}, kExitInterrupted);
    }

    std::string out, err;
};

TEST_P(ReporterOutput, IsAsKept)
{
    const std::string name = GetParam().name;
    run({});
    EXPECT_EQ(out, golden(name + ".out"));
    EXPECT_EQ(err, golden("send.stderr"));  // the same in every output
}

TEST_P(ReporterOutput, WithTheTraceIsAsKept)
{
    const std::string name = GetParam().name;
    run({true, true});
    EXPECT_EQ(out, golden(name + "-trace.out"));
    EXPECT_EQ(err, golden("send.stderr"));  // the trace goes to stdout alone
}

// An image that cannot be opened ends the run before any port is touched.
TEST_P(ReporterOutput, AnImageFailureIsAsKept)
{
    const std::string name = GetParam().name;
    SendOptions options;
    options.ports = {"COM3"};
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

INSTANTIATE_TEST_SUITE_P(Outputs, ReporterOutput,
                         ::testing::Values(Output{"terminal", OutputMode::Terminal},
                                           Output{"plain", OutputMode::Plain},
                                           Output{"json", OutputMode::Json},
                                           Output{"quiet", OutputMode::Quiet}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tovan::cli
