// The wait for a busy port, on a fake device tree: a device node that is no
// terminal fails at once, however many programs hold it; a serial port held
// by many is waited for, and its holders are named up to a few.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/system_error.h"
#include "res/texts.h"
#include "station/failure_hint.h"
#include "station/port_wait.h"
#include "tests/support/fake_ports.h"
#include "text/text_fill.h"

namespace tovan::station {
namespace {

namespace fs = std::filesystem;

TEST(PortWait, ANodeThatIsNoTerminalFailsAtOnceAndASerialPortHeldByManyIsWaitedFor)
{
    const struct {
        const char* subsystem;  // what sysfs says /dev/null's device is
        int code;
        bool waited;
    } cases[] = {{"mem", ENOTTY, false}, {"tty", port_busy_code(), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subsystem);
        test::FakePorts tree;
        tree.add_usb("ttyUSB0", "0403", "6001", "A1", "ftdi_sio", "1-1", "/dev/null");
        for (int pid = 1; pid <= 60; ++pid)
            tree.hold(pid, "cat", "ttyUSB0");
        const fs::path entry = fs::path(tree.roots().sysfs) / "dev" / "char" / "1:3";
        fs::create_directories(entry);
        fs::create_symlink("../../../class/" + std::string(c.subsystem), entry / "subsystem");

        StopRequest ending;
        double now = 0;
        std::vector<std::string> told;
        // Each look is a minute later: a wait ends at its first deadline check.
        const PortWait wait{tree.roots(), [&now] { return now += 60; }, &ending,
                            [&told](const std::string& text, const std::string&) { told.push_back(text); }};
        SerialLine line;
        Failure failure;
        EXPECT_EQ(open_when_free(line, tree.dev("ttyUSB0"), failure, wait), -1);
        EXPECT_EQ(failure.code, c.code);
        EXPECT_FALSE(line.is_open());
        if (!c.waited) {
            EXPECT_TRUE(told.empty());
            EXPECT_EQ(classify_error(failure.code), ErrorKind::NotSerial);
            continue;
        }
        const std::string first_five = " (pid 1 cat, pid 2 cat, pid 3 cat, pid 4 cat, pid 5 cat and 55 more)";
        EXPECT_EQ(told, std::vector<std::string>{fill_text(text::kCliPortBusy, {first_five, "30"})});
    }
}

}  // namespace
}  // namespace tovan::station
