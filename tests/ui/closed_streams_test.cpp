// Tovan started with its standard streams closed, as a desktop session's
// autostart or a service may start it: the null device takes their place
// before anything else is opened, so nothing printed reaches the stop source
// or a port.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <thread>

#include "tests/support/child_process.h"

namespace tovan::test {
namespace {

std::string link_target(const std::string& path)
{
    char target[PATH_MAX] = {};
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

TEST(TovanProgram, PutsTheNullDeviceOnClosedStandardStreams)
{
    ChildProcess tovan(with_standard_streams_closed({TOVAN_EXE}));
    ASSERT_TRUE(tovan.started());
    const std::string fds = "/proc/" + std::to_string(tovan.pid()) + "/fd/";
    std::string seen;
    for (int waited = 0; waited < kChildGuardMs; waited += 10) {
        seen = link_target(fds + "0") + " " + link_target(fds + "1") + " " + link_target(fds + "2");
        if (seen == "/dev/null /dev/null /dev/null")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(seen, "/dev/null /dev/null /dev/null");
}

}  // namespace
}  // namespace tovan::test
