// The hint for a port refused as held by another program: a port that has
// left the system since is worded as a device gone, as Windows refuses with
// the held port's code the open of a port whose adapter was just pulled.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/system_error.h"
#include "res/texts.h"
#include "station/failure_hint.h"
#include "station/text_fill.h"
#include "tests/support/fake_ports.h"

namespace tovan::station {
namespace {

TEST(FailureHint, PortRefusedAsHeldIsHeldWhilePresentAndGoneOnceItHasLeft)
{
    test::FakePorts tree;
    const auto port = std::filesystem::temp_directory_path() / ("tovan-hint-port-" + std::to_string(::getpid()));
    std::ofstream(port).flush();
    const std::string present = port.string(), pulled = present + "-pulled";
    const struct {
        std::string port;
        std::string hint;
    } cases[] = {
        {present, fill_text(text::kHintPortHeld, {present, ""})},
        {pulled, fill_text(text::kHintPortGone, {pulled})},
    };
    for (const auto& c : cases) {
        DeviceResult result;
        result.port = c.port;
        result.port_failed = true;
        result.port_failure = {PortStep::Open, port_busy_code()};
        EXPECT_EQ(failure_hint(result, "image.bin", tree.roots()), c.hint) << c.port;
    }
    std::filesystem::remove(port);
}

}  // namespace
}  // namespace tovan::station
