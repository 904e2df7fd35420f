// tovan-cli started with its standard streams closed, as a service manager or
// a cron job may start it: what it prints must reach neither its stop source
// nor the serial line.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/json_reader.h"
#include "tests/support/random_bytes.h"
#include "tests/support/serving_device.h"
#include "transfer/protocol.h"

namespace tovan::cli {
namespace {

namespace fs = std::filesystem;
using test::ChildProcess;
using test::kChildGuardMs;

class ClosedStreamsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir);
        test::write_file(image_path, test::random_bytes(3 * 65536, 11));
        // Refusing the second block, the device ends the download without a
        // settling wait, after progress has been printed and before the
        // failure is told.
        sim::Fault refusal;
        refusal.kind = sim::Fault::Kind::Refuse;
        refusal.refusal_code = 2;
        sim::SimConfig config;
        config.faults = {{2, refusal}};
        config.keep_serving = true;
        config.idle_ms = 200;
        ASSERT_EQ(device.start(config), 0);
    }
    void TearDown() override
    {
        device.stop();
        fs::remove_all(dir);
    }

    std::unique_ptr<ChildProcess> start_cli(std::vector<std::string> args)
    {
        args.insert(args.begin(), TOVAN_CLI_EXE);
        return std::make_unique<ChildProcess>(test::with_standard_streams_closed(std::move(args)));
    }

    // The device's end in the log, after its started record, once it is
    // there; empty when none comes within the guard time.
    test::Json wait_for_record() const
    {
        for (int waited = 0; waited < kChildGuardMs; waited += 20) {
            const std::string text = test::file_text(log);
            const std::size_t first_end = text.find('\n');
            if (first_end != std::string::npos && text.find('\n', first_end + 1) != std::string::npos) {
                test::Json json;
                EXPECT_TRUE(test::JsonReader::parse(text.substr(first_end + 1), json)) << text;
                return json;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return {};
    }

    // The device saw the start frame and two whole blocks, and nothing else.
    void expect_only_the_download_on_the_line() const
    {
        const auto records = device->records();
        ASSERT_EQ(records.size(), 1U);
        EXPECT_EQ(records[0].unit_sizes, (std::vector<std::uint32_t>{kFrameSize, kBlockWire, kBlockWire}));
        EXPECT_EQ(records[0].refusal_code, 2);
    }

    fs::path dir = fs::temp_directory_path() / ("tovan-closed-streams-" + std::to_string(::getpid()));
    std::string image_path = (dir / "image.bin").string();
    std::string log = (dir / "devices.jsonl").string();
    test::ServingDevice device;
};

TEST_F(ClosedStreamsTest, SendEndsWithTheDevicesOwnOutcome)
{
    const auto cli = start_cli({"send", "--log", log, "--port", device->slave_path(), image_path});
    EXPECT_EQ(cli->wait(), 6);
    const test::Json record = wait_for_record();
    EXPECT_EQ(record["outcome"].string, "refused");
    EXPECT_EQ(record["refusal_code"].number, 2);
    expect_only_the_download_on_the_line();
}

TEST_F(ClosedStreamsTest, StationTakesTheDeviceAndStopsOnlyWhenTold)
{
    const auto cli = start_cli({"station", "--image", image_path, "--port", device->slave_path(), "--log", log});
    const test::Json record = wait_for_record();
    EXPECT_EQ(record["outcome"].string, "refused");
    EXPECT_EQ(record["refusal_code"].number, 2);
    ASSERT_EQ(cli->signal(SIGINT), 0);
    EXPECT_EQ(cli->wait(), 130);
    expect_only_the_download_on_the_line();
}

}  // namespace
}  // namespace tovan::cli
