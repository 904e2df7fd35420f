// Port claims on Windows (under Wine in scripts/test-windows): the named
// mutex of a port, taken on one thread and refused on another with the
// holder's pid and program; a holder thread that ends without letting go,
// as a crashed station does, leaves the port free.
#include "platform/port_claim.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <thread>

#include "platform/program_path.h"
#include "platform/resolved_port.h"

namespace tovan {
namespace {

TEST(PortClaimWin32Test, AClaimedPortIsRefusedUnderAnyNameNamingItsHolderUntilLetGo)
{
    Failure failure;
    {
        PortClaim first;
        ASSERT_EQ(first.claim(resolve_port("COM250").path, failure), 0) << failure.code;
        for (const char* name : {"com250", "\\\\.\\COM250", "\\\\?\\com250"}) {
            std::thread([&] {
                PortClaim second;
                EXPECT_EQ(second.claim(resolve_port(name).path, failure), -1) << name;
            }).join();
            EXPECT_EQ(failure.cause, FailureCause::PortClaimed) << name;
        }
        EXPECT_EQ(failure.holder.pid, static_cast<int>(::GetCurrentProcessId()));
        EXPECT_EQ(failure.holder.command, program_name(program_path()));
        std::thread([&] {
            PortClaim beside;
            EXPECT_EQ(beside.claim(resolve_port("COM251").path, failure), 0) << failure.code;
        }).join();
    }
    std::thread([&] {
        PortClaim again;
        EXPECT_EQ(again.claim(resolve_port("COM250").path, failure), 0) << failure.code;
    }).join();
}

TEST(PortClaimWin32Test, AHolderThatEndsWithoutLettingGoLeavesThePortFree)
{
    // The claim outlives its thread, as a station's does when its process dies.
    auto abandoned = std::make_unique<PortClaim>();
    Failure failure;
    std::thread([&] { EXPECT_EQ(abandoned->claim(resolve_port("COM252").path, failure), 0) << failure.code; }).join();
    PortClaim claim;
    EXPECT_EQ(claim.claim(resolve_port("COM252").path, failure), 0) << failure.code;
}

}  // namespace
}  // namespace tovan
