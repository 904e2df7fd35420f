// The PC kept awake on Windows: holds on one thread nest, and the thread's
// execution state is what its holds still ask for.
#include "platform/awake_hold.h"

#include <gtest/gtest.h>
#include <optional>
#include <windows.h>

#include "tests/support/execution_state.h"

namespace tovan {
namespace {

using test::execution_state;

TEST(AwakeHoldWin32Test, HoldsNestAndEachLetGoLeavesWhatTheOthersAskFor)
{
    constexpr EXECUTION_STATE kSystem = ES_CONTINUOUS | ES_SYSTEM_REQUIRED;
    ::SetThreadExecutionState(ES_CONTINUOUS);
    std::optional<AwakeHold> download(AwakeNeed::System);
    EXPECT_EQ(execution_state(), kSystem);
    {
        const AwakeHold station_window(AwakeNeed::SystemAndDisplay);
        EXPECT_EQ(execution_state(), kSystem | ES_DISPLAY_REQUIRED);
        {
            const AwakeHold another(AwakeNeed::System);
            EXPECT_EQ(execution_state(), kSystem | ES_DISPLAY_REQUIRED);
        }
        EXPECT_EQ(execution_state(), kSystem | ES_DISPLAY_REQUIRED);
        download.reset();
        EXPECT_EQ(execution_state(), kSystem | ES_DISPLAY_REQUIRED);
    }
    EXPECT_EQ(execution_state(), EXECUTION_STATE{ES_CONTINUOUS});
}

}  // namespace
}  // namespace tovan
