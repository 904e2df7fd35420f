// tovan-sim as scripts use it: a child process, its slave path on stdout.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "tests/sim/host.h"

extern char** environ;

namespace tovan::sim::test {
namespace {

class SimProcess {
public:
    explicit SimProcess(std::vector<std::string> args)
    {
        args.insert(args.begin(), TOVAN_SIM_EXE);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (::pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, out[1]);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        stdout_ = out[0];
    }
    ~SimProcess()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (stdout_ >= 0)
            ::close(stdout_);
    }

    // The first line of its stdout, without the newline.
    std::string first_line()
    {
        std::string line;
        char c = 0;
        for (;;) {
            pollfd p{stdout_, POLLIN, 0};
            if (::poll(&p, 1, kGuardMs) != 1 || ::read(stdout_, &c, 1) != 1 || c == '\n')
                return line;
            line += c;
        }
    }

    // Its exit status, or -1 if it did not exit normally.
    int wait()
    {
        int status = 0;
        const pid_t pid = pid_;
        pid_ = -1;
        if (pid <= 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int stdout_ = -1;
};

bool exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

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
                      UsageCase{"BaudNotANumber", {"--baud", "fast"}},
                      UsageCase{"ZeroIdleTime", {"--idle-ms", "0"}},
                      UsageCase{"TwoFaultsOnOneUnit", {"--silent", "2", "--garbage", "2"}}),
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

    const Bytes image = random_image(100000);
    {
        Host host(link);
        ASSERT_TRUE(host.ok());
        EXPECT_TRUE(host.deliver(make_units(image)));
    }
    EXPECT_EQ(sim.wait(), 0);
    std::ifstream in(save, std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), image);
    EXPECT_FALSE(exists(link));
}

// After a failed single download the program stays until the host lets go, so
// a silent unit reads as silence and not as a hang-up.
TEST(SimCli, StaysSilentUntilTheHostCloses)
{
    SimProcess sim({"--silent", "1", "--idle-ms", "200"});
    const std::string slave = sim.first_line();
    ASSERT_FALSE(slave.empty());
    const std::vector<Bytes> units = make_units(random_image(1000));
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

}  // namespace
}  // namespace tovan::sim::test
