// tovan-sim --port on an existing terminal: the slave of a pseudo-terminal the
// test makes, with the test playing the host on its master. The test keeps a
// descriptor of its own on the slave, to read the line's settings and
// exclusivity, and so that the device side closing never hangs the line up
// under replies the host has not read yet.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "tests/sim/host.h"
#include "tests/sim/sim_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/pty_pair.h"

namespace tovan::sim::test {
namespace {

using tovan::test::file_bytes;
using tovan::test::file_text;

bool same_settings(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           ::cfgetispeed(&a) == ::cfgetispeed(&b) && ::cfgetospeed(&a) == ::cfgetospeed(&b);
}

// A terminal to serve on, in settings of its own (cooked, 9600 baud) that the
// simulator must change while it serves and put back when it ends.
class PortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(pty.slave.empty());
        held = ::open(pty.slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::tcgetattr(held, &found), 0);
        ::cfsetspeed(&found, B9600);
        found.c_lflag |= ICANON | ECHO;
        ASSERT_EQ(::tcsetattr(held, TCSANOW, &found), 0);
        ASSERT_EQ(::tcgetattr(held, &found), 0);
    }
    void TearDown() override
    {
        if (held >= 0)
            ::close(held);
    }

    // Whether the line is held for exclusive use: TIOCEXCL set, and the
    // flock the simulator takes in place.
    bool exclusive() const
    {
        int excl = 0;
        EXPECT_EQ(::ioctl(held, TIOCGEXCL, &excl), 0);
        const bool locked = ::flock(held, LOCK_EX | LOCK_NB) != 0;
        if (!locked)
            ::flock(held, LOCK_UN);
        EXPECT_EQ(excl != 0, locked);
        return locked;
    }

    // Raw 115200 8N1, no flow control, as tovan-cli opens a port.
    void expect_served_settings() const
    {
        termios now{};
        ASSERT_EQ(::tcgetattr(held, &now), 0);
        EXPECT_EQ(::cfgetospeed(&now), B115200);
        EXPECT_EQ(now.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS), static_cast<tcflag_t>(CS8));
        EXPECT_EQ(now.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
        EXPECT_EQ(now.c_lflag & (ICANON | ECHO | ISIG), 0U);
        EXPECT_EQ(now.c_iflag & (IXON | IXOFF), 0U);
    }

    void expect_put_back() const
    {
        termios now{};
        ASSERT_EQ(::tcgetattr(held, &now), 0);
        EXPECT_TRUE(same_settings(now, found));
        EXPECT_FALSE(exclusive());
    }

    int host_end() const { return ::fcntl(pty.master, F_DUPFD_CLOEXEC, 0); }

    tovan::test::PtyPair pty;
    int held = -1;
    termios found{};
};

TEST_F(PortTest, SavesADownloadByteForByteAndPutsTheLineBack)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string save = dir.path + "/image.bin";
    SimProcess sim({"--port", pty.slave, "--save", save, "--baud", "2000000"});
    ASSERT_EQ(sim.first_line(), pty.slave);
    expect_served_settings();
    EXPECT_TRUE(exclusive());

    const Bytes image = random_bytes(150000, 11);
    Host host(host_end());
    ASSERT_TRUE(host.ok());
    EXPECT_TRUE(host.deliver(make_units(image)));
    EXPECT_EQ(sim.wait(), 0);
    EXPECT_EQ(file_bytes(save), image);
    expect_put_back();
}

TEST_F(PortTest, AnswersAFaultAndPutsTheLineBack)
{
    SimProcess sim({"--port", pty.slave, "--refuse", "1:261"});
    ASSERT_EQ(sim.first_line(), pty.slave);
    const std::vector<Bytes> units = make_units(random_bytes(70000, 12));
    Host host(host_end());
    ASSERT_TRUE(host.deliver(units, 0, 1));
    ASSERT_TRUE(host.send(units[1]));
    EXPECT_EQ(host.receive().bytes, reply_frame(kStatusRefused, 261));
    EXPECT_EQ(sim.wait(), 1);
    expect_put_back();
}

// Serving until interrupted, the line is put back when the signal ends it.
TEST_F(PortTest, AnInterruptedServerPutsTheLineBack)
{
    SimProcess sim({"--port", pty.slave, "--serve"});
    ASSERT_EQ(sim.first_line(), pty.slave);
    Host host(host_end());
    EXPECT_TRUE(host.deliver(make_units(random_bytes(5000, 14))));
    expect_served_settings();
    ASSERT_EQ(sim.signal(SIGINT), 0);
    EXPECT_NE(sim.wait(), -1);
    expect_put_back();
}

// A real line need not hang up when the host goes: the host time-out ends a
// single download there. A host that does close its end ends it at once.
TEST_F(PortTest, AHostGoneMidDownloadEndsTheRun)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::vector<Bytes> units = make_units(random_bytes(3 * 65536, 13));
    const struct {
        const char* name;
        std::vector<std::string> args;
        bool close;
        const char* says;
    } cases[] = {
        {"quiet", {"--host-timeout", "1"}, false, "nothing from the host for 1000 ms"},
        {"closed", {}, true, "the host closed the line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string narration = dir.path + "/" + c.name + ".err";
        std::vector<std::string> args{"--port", pty.slave};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SimProcess sim(args, narration);
        ASSERT_EQ(sim.first_line(), pty.slave);
        auto host = std::make_unique<Host>(host_end());
        ASSERT_TRUE(host->deliver(units, 0, 2));
        if (c.close) {
            host.reset();
            pty.hang_up();
        }
        EXPECT_EQ(sim.wait(), 1);
        const std::string said = file_text(narration);
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
    }
}

// A port that cannot be served on is named with the reason, and nothing is
// printed as a path to open.
TEST_F(PortTest, APortThatCannotBeOpenedIsNamedWithTheReason)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string plain = dir.path + "/plain";
    tovan::test::write_file(plain, {1, 2, 3});
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const struct {
        std::string path;
        std::string says;
    } cases[] = {
        {dir.path + "/missing", "cannot open " + dir.path + "/missing: " + std::strerror(ENOENT)},
        {plain, "cannot open " + plain + ": " + std::strerror(ENOTTY)},
        {pty.slave, "cannot open " + pty.slave + ": another program is using it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string narration = dir.path + "/sim.err";
        SimProcess sim({"--port", c.path}, narration);
        std::string line;
        EXPECT_FALSE(sim.read_line(line));
        EXPECT_EQ(sim.wait(), 1);
        EXPECT_NE(file_text(narration).find(c.says), std::string::npos) << file_text(narration);
    }
    ::flock(held, LOCK_UN);
    termios now{};
    ASSERT_EQ(::tcgetattr(held, &now), 0);
    EXPECT_TRUE(same_settings(now, found));
}

}  // namespace
}  // namespace tovan::sim::test
