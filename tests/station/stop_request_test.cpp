// The stop request: the first request decides the status; a plain one (a
// device taken out, a watch ended) is seen like any other and asks for no
// exit status. Told to a front end that is slow to take it, the notice
// comes before the stop is seen, holds up no one waiting, and is never
// called once it has been replaced.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "station/stop_request.h"

namespace tovan::station {
namespace {

// A guard against a hang; never a speed requirement.
constexpr auto kGuard = std::chrono::seconds(60);

// A notice that keeps the requesting thread until it is let go.
struct HeldNotice {
    std::promise<void> entered;
    std::promise<void> release;
    std::atomic<int> calls{0};
    std::function<void()> notice(const StopRequest& stop)
    {
        return [this, &stop] {
            ++calls;
            seen_status = stop.exit_status();
            seen_requested = stop.requested();
            entered.set_value();
            release.get_future().wait();
        };
    }
    ExitCode seen_status = kExitCompleted;
    bool seen_requested = true;
};

TEST(StopRequestTest, TheNoticeComesFirstAndHoldsUpNoWaiter)
{
    StopRequest stop;
    HeldNotice held;
    stop.on_request(held.notice(stop));
    std::thread asking([&stop] { stop.request(kExitInterrupted); });
    ASSERT_EQ(held.entered.get_future().wait_for(kGuard), std::future_status::ready);

    // The status is known to the notice; no one sees the stop until it is told.
    EXPECT_EQ(held.seen_status, kExitInterrupted);
    EXPECT_FALSE(held.seen_requested);
    // A wait ends on its time while the notice is still being told.
    auto waited = std::async(std::launch::async, [&stop] { return stop.wait_for(10); });
    ASSERT_EQ(waited.wait_for(kGuard), std::future_status::ready);
    EXPECT_FALSE(waited.get());
    // A second request asks nothing new and waits for the first to be told.
    auto second = std::async(std::launch::async, [&stop] { stop.request(kExitTerminated); });
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);

    held.release.set_value();
    asking.join();
    second.get();
    EXPECT_TRUE(stop.requested());
    EXPECT_TRUE(stop.wait_for(0));
    EXPECT_EQ(stop.exit_status(), kExitInterrupted);
    EXPECT_EQ(held.calls, 1);
}

// The station removes its notice as it ends, and what the notice captured
// ends with it: the removal waits for a notice under way.
TEST(StopRequestTest, RemovingTheNoticeWaitsForItsCallToReturn)
{
    StopRequest stop;
    HeldNotice held;
    stop.on_request(held.notice(stop));
    std::thread asking([&stop] { stop.request(kExitTerminated); });
    ASSERT_EQ(held.entered.get_future().wait_for(kGuard), std::future_status::ready);

    std::atomic<bool> removed{false};
    std::thread removing([&] {
        stop.on_request({});
        removed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(removed);
    held.release.set_value();
    removing.join();
    asking.join();
    EXPECT_TRUE(removed);
    EXPECT_EQ(held.calls, 1);
}

TEST(StopRequestTest, ARequestForNoStopIsNone)
{
    StopRequest stop;
    int calls = 0;
    stop.on_request([&calls] { ++calls; });
    stop.request(kExitCompleted);
    EXPECT_FALSE(stop.requested());
    EXPECT_EQ(calls, 0);
    stop.request(kExitHungUp);
    EXPECT_TRUE(stop.requested());
    EXPECT_EQ(stop.exit_status(), kExitHungUp);
    EXPECT_EQ(calls, 1);
}

TEST(StopRequestTest, TheFirstRequestDecidesTheStatus)
{
    StopRequest stop;
    EXPECT_FALSE(stop.requested());
    stop.request(kExitTerminated);
    stop.request(kExitInterrupted);
    EXPECT_TRUE(stop.requested());
    EXPECT_EQ(stop.exit_status(), kExitTerminated);

    StopRequest plain;
    plain.request();
    plain.request(kExitInterrupted);
    EXPECT_TRUE(plain.requested());
    EXPECT_EQ(plain.exit_status(), kExitCompleted);
}

TEST(StopRequestTest, APlainRequestWakesAWaiterAndTellsItsNotice)
{
    StopRequest stop;
    int notices = 0;
    stop.on_request([&] { ++notices; });
    std::thread requester([&] { stop.request(); });
    EXPECT_TRUE(stop.wait_for(20000));
    requester.join();
    stop.request();
    EXPECT_EQ(notices, 1);
}

}  // namespace
}  // namespace tovan::station
