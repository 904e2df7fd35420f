// tovan-sim as scripts use it: a child process, its slave path on stdout.
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "tests/sim/host.h"
#include "tests/sim/sim_process.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"

namespace tovan::sim::test {
namespace {

using tovan::test::file_text;

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

// Sends an image through the simulator's link; the simulator ends well and
// has saved every byte of it.
void deliver_and_expect_saved(const std::string& link, tovan::test::ChildProcess& sim, const std::string& save,
                              unsigned seed)
{
    const Bytes image = random_bytes(100000, seed);
    {
        Host host(link);
        ASSERT_TRUE(host.ok());
        EXPECT_TRUE(host.deliver(make_units(image)));
    }
    EXPECT_EQ(sim.wait(), 0);
    const std::string saved = file_text(save);
    EXPECT_EQ(Bytes(saved.begin(), saved.end()), image);
}

class SimCliUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(SimCliUsage, ExitsWithTwo)
{
    SimProcess sim(GetParam().args);
    EXPECT_EQ(sim.wait(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    BadArguments, SimCliUsage,
    ::testing::Values(UsageCase{"UnknownOption", {"--bogus"}},
                      UsageCase{"MissingValue", {"--silent"}},
                      UsageCase{"RefuseWithoutCode", {"--refuse", "3"}},
                      UsageCase{"CodeOverSixteenBits", {"--refuse", "3:70000"}},
                      UsageCase{"SplitPastTheFrame", {"--split", "1:8"}},
                      UsageCase{"SplitWithExtraField", {"--split", "1:2:3:4"}},
                      UsageCase{"HangUpWithExtraField", {"--hangup", "1:2:3"}},
                      UsageCase{"BaudNotANumber", {"--baud", "fast"}},
                      UsageCase{"ZeroIdleTime", {"--idle-ms", "0"}},
                      UsageCase{"ZeroHostTimeout", {"--host-timeout", "0"}},
                      UsageCase{"HostTimeoutWhileServing", {"--serve", "--host-timeout", "5"}},
                      UsageCase{"TwoFaultsOnOneUnit", {"--silent", "2", "--garbage", "2"}},
                      UsageCase{"PortWithLink", {"--port", "/dev/null", "--link", "/tmp/tovan-sim-unused"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimCli, SavesACompletedDownloadThroughItsLink)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string link = dir.path + "/tty";
    const std::string save = dir.path + "/image.bin";
    SimProcess sim({"--link", link, "--save", save, "--split", "1:2:50", "--idle-ms", "200"});
    const std::string slave = sim.first_line();
    ASSERT_FALSE(slave.empty());
    char target[PATH_MAX] = {};
    ASSERT_GT(::readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), slave);

    deliver_and_expect_saved(link, sim, save, 7);
    EXPECT_FALSE(exists(link));
}

// After a failed single download the program stays until the host lets go, so
// a silent unit reads as silence and not as a hang-up.
TEST(SimCli, StaysSilentUntilTheHostCloses)
{
    SimProcess sim({"--silent", "1", "--idle-ms", "200"});
    const std::string slave = sim.first_line();
    ASSERT_FALSE(slave.empty());
    const std::vector<Bytes> units = make_units(random_bytes(1000, 7));
    {
        Host host(slave);
        ASSERT_TRUE(host.ok());
        ASSERT_TRUE(host.deliver(units, 0, 1));
        ASSERT_TRUE(host.send(units[1]));
        const Observed seen = host.receive(300);
        EXPECT_TRUE(seen.bytes.empty());
        EXPECT_FALSE(seen.hung_up);
    }
    EXPECT_EQ(sim.wait(), 1);
}

// A single download ends as failed when the host goes away in the middle:
// when it closes the line, or stays silent for the time the simulator was
// given. The narration tells what came.
TEST(SimCli, AHostGoneMidDownloadEndsTheRun)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::vector<Bytes> units = make_units(random_bytes(3 * 65536, 5));
    const struct {
        const char* name;
        std::vector<std::string> args;
        bool close;
        const char* says;
    } cases[] = {
        {"closed", {}, true, "the host closed the line"},
        {"quiet", {"--host-timeout", "1"}, false, "nothing from the host for 1000 ms"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string narration = dir.path + "/" + c.name + ".err";
        SimProcess sim(c.args, narration);
        const std::string slave = sim.first_line();
        ASSERT_FALSE(slave.empty());
        auto host = std::make_unique<Host>(slave);
        ASSERT_TRUE(host->ok());
        ASSERT_TRUE(host->deliver(units, 0, 2));
        if (c.close)
            host.reset();
        // The guard only keeps a broken simulator from hanging the test.
        EXPECT_EQ(sim.wait(), 1);
        const std::string said = file_text(narration);
        const std::string block = std::to_string(kBlockWire);
        EXPECT_NE(said.find("unit 1: " + block + " bytes, accepted"), std::string::npos) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_NE(said.find("download failed: 2 unit(s) received, " + std::to_string(8 + kBlockWire) +
                            " bytes in all"),
                  std::string::npos)
            << said;
    }
}

// Only a link can be replaced: a file or a folder at the link's path stays as
// it is, and the message names the path and what to do.
TEST(SimCli, ALinkPathHeldByAnythingElseIsLeftAlone)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string file = dir.path + "/file";
    tovan::test::write_file(file, {'k', 'e', 'e', 'p'});
    const std::string folder = dir.path + "/folder";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    for (const std::string& path : {file, folder}) {
        SCOPED_TRACE(path);
        const std::string narration = dir.path + "/sim.err";
        SimProcess sim({"--link", path}, narration);
        EXPECT_EQ(sim.wait(), 1);
        EXPECT_EQ(file_text(narration), "tovan-sim: " + path +
                                            " exists and is not a link made by tovan-sim; remove it or "
                                            "choose another path\n");
    }
    EXPECT_EQ(file_text(file), "keep");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

// Started with its standard streams closed, it prints and narrates into
// nothing: neither into its own stop pipe nor down the line to the host.
TEST(SimCli, ServesWithItsStandardStreamsClosed)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string link = dir.path + "/tty";
    const std::string save = dir.path + "/image.bin";
    tovan::test::ChildProcess sim(
        tovan::test::with_standard_streams_closed({TOVAN_SIM_EXE, "--link", link, "--save", save}));
    for (int waited = 0; !exists(link) && waited < kGuardMs; waited += 10)
        ::usleep(10000);
    ASSERT_TRUE(exists(link));

    deliver_and_expect_saved(link, sim, save, 9);
}

TEST(SimCli, TermSignalEndsServingAndRemovesTheLink)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string link = dir.path + "/tty";
    SimProcess sim({"--serve", "--link", link});
    ASSERT_FALSE(sim.first_line().empty());
    ASSERT_TRUE(exists(link));
    ASSERT_EQ(::kill(sim.pid(), SIGTERM), 0);
    EXPECT_EQ(sim.wait(), 1);
    EXPECT_FALSE(exists(link));
}

// SIGINT, and SIGHUP as its terminal window closes, stop it as SIGTERM does.
TEST(SimCli, EveryStopSignalEndsServingAndRemovesTheLink)
{
    for (const int number : {SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        TempDir dir;
        ASSERT_FALSE(dir.path.empty());
        const std::string link = dir.path + "/tty";
        SimProcess sim({"--serve", "--link", link});
        ASSERT_FALSE(sim.first_line().empty());
        ASSERT_EQ(::kill(sim.pid(), number), 0);
        EXPECT_EQ(sim.wait(), 1);
        EXPECT_FALSE(exists(link));
    }
}

}  // namespace
}  // namespace tovan::sim::test
