// Port claims between stations on POSIX: real lock files over real
// pseudo-terminals, and a real child process as the other station.
#include "platform/port_claim.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/program_path.h"
#include "tests/support/pty_pair.h"

namespace tovan {
namespace {

namespace fs = std::filesystem;

TEST(PortClaimTest, AClaimedDeviceIsRefusedUnderAnyNameNamingItsHolderUntilLetGo)
{
    test::PtyPair device, other;
    ASSERT_FALSE(device.slave.empty());
    ASSERT_FALSE(other.slave.empty());
    const fs::path link = fs::temp_directory_path() / ("tovan-claim-link-" + std::to_string(::getpid()));
    fs::remove(link);
    fs::create_symlink(device.slave, link);
    Failure failure;
    {
        PortClaim first;
        ASSERT_EQ(first.claim(device.slave, failure), 0) << failure.code;
        PortClaim second;
        EXPECT_EQ(second.claim(link.string(), failure), -1);
        EXPECT_EQ(failure.cause, FailureCause::PortClaimed);
        EXPECT_EQ(failure.kind, ErrorKind::Held);
        EXPECT_EQ(failure.holder.pid, ::getpid());
        EXPECT_EQ(failure.holder.command, program_name(program_path()));
        // Another device is no one's yet.
        PortClaim beside;
        EXPECT_EQ(beside.claim(other.slave, failure), 0) << failure.code;
    }
    PortClaim again;
    EXPECT_EQ(again.claim(link.string(), failure), 0) << failure.code;
    fs::remove(link);
}

// The other station is killed while it holds the port, as by a crash: the
// system lets go of its claim.
TEST(PortClaimTest, AStationKilledWhileHoldingThePortLeavesItFree)
{
    test::PtyPair device;
    ASSERT_FALSE(device.slave.empty());
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PortClaim claim;
        Failure failure;
        const char said = claim.claim(device.slave, failure) == 0 ? 'y' : 'n';
        (void)::write(ready[1], &said, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char said = 0;
    ASSERT_EQ(::read(ready[0], &said, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(said, 'y');

    PortClaim claim;
    Failure failure;
    EXPECT_EQ(claim.claim(device.slave, failure), -1);
    EXPECT_EQ(failure.cause, FailureCause::PortClaimed);
    EXPECT_EQ(failure.holder.pid, child);
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(claim.claim(device.slave, failure), 0) << failure.code;
}

}  // namespace
}  // namespace tovan
