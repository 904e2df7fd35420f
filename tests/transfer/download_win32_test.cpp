// The one download sequence over the Windows serial line, against tovan-sim on
// the other end of a COM port: every length of the protocol's table arrives
// unchanged, with the PC kept awake while it runs. Settling waits are
// recorded, not slept.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include <windows.h>

#include "tests/support/execution_state.h"
#include "tests/support/file_bytes.h"
#include "tests/support/random_bytes.h"
#include "platform/resolved_port.h"
#include "tests/support/test_env.h"
#include "transfer/download.h"
#include "transfer/port_setup.h"

namespace tovan {
namespace {

namespace fs = std::filesystem;

using test::execution_state;

// Sends images of random bytes through run_download over one serial line, which stays open for the
// whole table, and compares the saved file with what was sent. The observer gathers evidence while
// run_download is still working: it counts the settling waits, samples the execution state in each
// one and keeps the message text for failure output. The port has to be opened and configured
// before the first case.
class QuietHooks : public DownloadObserver {
public:
    void notify(const DownloadEvent& event) override
    {
        std::visit(OnEvent{
                       [&](const event::Settle&) {
                           ++settles;
                           // On the download's thread, in its settling wait.
                           awake_while_settling = awake_while_settling &&
                                                  execution_state() == (ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
                       },
                       [&](const event::Message& e) { messages += e.text; },
                       [](const auto&) {},
                   },
                   event);
    }

    unsigned settles = 0;
    // Starts true and can only fall, so it also stays true when no wait happens; the check on
    // settles rules that case out.
    bool awake_while_settling = true;
    std::string messages;
};

TEST(DownloadWin32, ImagesOfEveryTableLengthArriveUnchanged)
{
    const std::string port = test::env("TOVAN_TEST_SIM_PORT");
    const fs::path saved = test::env("TOVAN_TEST_SIM_SAVE");
    ASSERT_FALSE(port.empty()) << "TOVAN_TEST_SIM_PORT is not set";
    ASSERT_FALSE(saved.empty()) << "TOVAN_TEST_SIM_SAVE is not set";
    const fs::path image = fs::temp_directory_path() / "tovan-download-test.bin";

    SerialLine line;
    Failure failure;
    ASSERT_EQ(open_port(line, resolve_port(port).path, failure), 0) << failure.message;
    ASSERT_EQ(configure_port(line, failure), 0) << failure.message;

    // 1048576 bytes are 16 blocks of 65536 and take a second settling wait; the shorter images
    // take one, even the empty one.
    const struct {
        std::uint32_t length;
        unsigned settles;
    } cases[] = {{0, 1},     {1, 1},      {511, 1},    {512, 1},
                 {65535, 1}, {65536, 1},  {100000, 1}, {1048576, 2}};
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> bytes = test::random_bytes(c.length, c.length);
        test::write_file(image, bytes);
        // A file left by the previous case would otherwise satisfy the exists check below.
        fs::remove(saved);
        QuietHooks hooks;
        ::SetThreadExecutionState(ES_CONTINUOUS);
        // The thread was just put back to ES_CONTINUOUS alone, so the awake state seen during the
        // waits has to come from this call, which must also drop it before returning.
        const DownloadOutcome outcome = run_download(line, image.string(), {hooks});
        EXPECT_EQ(outcome.result, DownloadResult::Completed) << c.length << ": " << hooks.messages;
        EXPECT_EQ(hooks.settles, c.settles) << c.length;
        EXPECT_TRUE(hooks.awake_while_settling) << c.length;
        EXPECT_EQ(execution_state(), EXECUTION_STATE{ES_CONTINUOUS}) << c.length << ": the PC is still held awake";
        EXPECT_TRUE(fs::exists(saved)) << c.length << ": nothing saved";
        EXPECT_TRUE(test::file_bytes(saved) == bytes) << c.length << ": saved image differs";
    }
    fs::remove(image);
}

}  // namespace
}  // namespace tovan
