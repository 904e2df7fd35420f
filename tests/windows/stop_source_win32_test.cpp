// The stop source on Windows, with console events delivered as the system
// delivers them (the kit's test driver starts the console's control routine).
#include "platform/stop_source.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "ui/kit/testing/test_driver.h"

namespace tovan {
namespace {

namespace drive = kit::testing;

bool signalled(const StopSource& source)
{
    const HANDLE event = reinterpret_cast<HANDLE>(source.wait_handle());
    return ::WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

// Each event is a request with its status, notified on the console's thread
// before the routine returns; the first status stays.
TEST(StopSourceWin32Test, ConsoleEventsAreNotifiedWithTheirStatus)
{
    std::vector<int> notified;
    StopSource source;
    ASSERT_EQ(source.listen(SecondStop::Repeats, [&](int status) { notified.push_back(status); }), 0);
    ASSERT_EQ(drive::raise_close_signal(CTRL_BREAK_EVENT), 0);
    EXPECT_EQ(source.status(), kStopTerminated);
    ASSERT_EQ(drive::raise_close_signal(CTRL_C_EVENT), 0);
    EXPECT_EQ(notified, (std::vector<int>{kStopTerminated, kStopInterrupted}));
    EXPECT_EQ(source.status(), kStopTerminated);
    EXPECT_FALSE(signalled(source));
}

// Without a notify the requests wait in the event until they are taken.
TEST(StopSourceWin32Test, WithoutANotifyRequestsWaitInTheEvent)
{
    StopSource source;
    ASSERT_EQ(source.listen(SecondStop::Repeats, {}), 0);
    EXPECT_FALSE(signalled(source));
    ASSERT_EQ(drive::raise_close_signal(CTRL_C_EVENT), 0);
    ASSERT_EQ(drive::raise_close_signal(CTRL_BREAK_EVENT), 0);
    EXPECT_TRUE(signalled(source));
    EXPECT_EQ(source.status(), kStopInterrupted);
    EXPECT_EQ(source.take(), 2u);
    EXPECT_FALSE(signalled(source));
}

TEST(StopSourceWin32Test, OneSourceListensAtATime)
{
    StopSource first;
    ASSERT_EQ(first.listen(SecondStop::Repeats, {}), 0);
    StopSource second;
    EXPECT_EQ(second.listen(SecondStop::Repeats, {}), -1);
    EXPECT_EQ(second.last_error(), ERROR_BUSY);
}

}  // namespace
}  // namespace tovan
