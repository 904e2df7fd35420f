// The stop source on POSIX, with real signals raised in this process.
#include "platform/stop_source.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace tovan {
namespace {

bool readable(const StopSource& source)
{
    pollfd p{static_cast<int>(source.wait_handle()), POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

struct SignalCase {
    int signal;
    int status;
};

class StopSourceSignalTest : public ::testing::TestWithParam<SignalCase> {};

// The handler makes the request itself: it waits in the descriptor as soon as
// raise() returns. A second signal is taken like the first, and the first
// status stays.
TEST_P(StopSourceSignalTest, ASignalIsARequestWaitingAtOnce)
{
    StopSource source;
    ASSERT_EQ(source.listen(SecondStop::Repeats, {}), 0);
    EXPECT_FALSE(source.requested());
    EXPECT_FALSE(readable(source));

    ASSERT_EQ(::raise(GetParam().signal), 0);
    EXPECT_TRUE(source.requested());
    EXPECT_EQ(source.status(), GetParam().status);
    EXPECT_TRUE(readable(source));
    EXPECT_EQ(source.take(), 1u);
    EXPECT_FALSE(readable(source));

    const int other = GetParam().signal == SIGINT ? SIGTERM : SIGINT;
    ASSERT_EQ(::raise(other), 0);
    ASSERT_EQ(::raise(GetParam().signal), 0);
    EXPECT_EQ(source.take(), 2u);
    EXPECT_EQ(source.status(), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSourceSignalTest,
                         ::testing::Values(SignalCase{SIGINT, kStopInterrupted},
                                           SignalCase{SIGTERM, kStopTerminated},
                                           SignalCase{SIGHUP, kStopHungUp}));

// Each request, from a signal or from the program, reaches the notify on the
// source's own thread, in order; none waits in the descriptor afterwards.
TEST(StopSourceTest, NotifyGetsEveryRequestOffTheHandler)
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> statuses;
    StopSource source;
    ASSERT_EQ(source.listen(SecondStop::Repeats,
                            [&](int status) {
                                std::lock_guard lock(mutex);
                                statuses.push_back(status);
                                changed.notify_all();
                            }),
              0);
    ASSERT_EQ(::raise(SIGTERM), 0);
    source.request(kStopInterrupted);

    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return statuses.size() == 2; }));
    EXPECT_EQ(statuses, (std::vector<int>{kStopTerminated, kStopInterrupted}));
    EXPECT_EQ(source.status(), kStopTerminated);
}

// A request made before the descriptor exists waits in it once it is made:
// the simulator may be stopped before it opens.
TEST(StopSourceTest, ARequestBeforeOpenWaitsOnceOpen)
{
    StopSource source;
    source.request(kStopTerminated);
    ASSERT_EQ(source.open(), 0);
    EXPECT_TRUE(readable(source));
}

int g_former_calls = 0;
void former_handler(int)
{
    ++g_former_calls;
}

// The signals go back to their former handling when the source goes, and a
// SIGHUP ignored at start (nohup) stays ignored while it listens.
TEST(StopSourceTest, FormerHandlingComesBackAndAnIgnoredHangUpStaysIgnored)
{
    struct sigaction own {}, ignore{}, saved_int{}, saved_hup{}, now{};
    own.sa_handler = former_handler;
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGINT, &own, &saved_int), 0);
    ASSERT_EQ(::sigaction(SIGHUP, &ignore, &saved_hup), 0);
    {
        StopSource source;
        ASSERT_EQ(source.listen(SecondStop::Repeats, {}), 0);
        ::sigaction(SIGHUP, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_IGN);
        ASSERT_EQ(::raise(SIGHUP), 0);
        EXPECT_FALSE(source.requested());
        ASSERT_EQ(::raise(SIGINT), 0);
        EXPECT_EQ(g_former_calls, 0);
    }
    ASSERT_EQ(::raise(SIGINT), 0);
    EXPECT_EQ(g_former_calls, 1);
    ::sigaction(SIGINT, &saved_int, nullptr);
    ::sigaction(SIGHUP, &saved_hup, nullptr);
}

TEST(StopSourceTest, OneSourceListensAtATime)
{
    {
        StopSource first;
        ASSERT_EQ(first.listen(SecondStop::Repeats, {}), 0);
        StopSource second;
        EXPECT_EQ(second.listen(SecondStop::Repeats, {}), -1);
        EXPECT_EQ(second.last_error(), EBUSY);
    }
    StopSource later;
    EXPECT_EQ(later.listen(SecondStop::Repeats, {}), 0);
}

// With SecondStop::Ends the second signal ends the program with its own
// status, whatever the first asked.
TEST(StopSourceDeathTest, ASecondSignalEndsWithItsOwnStatus)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            StopSource source;
            if (source.listen(SecondStop::Ends, {}) != 0)
                ::_exit(1);
            ::raise(SIGINT);
            ::raise(SIGHUP);
            ::_exit(0);
        },
        ::testing::ExitedWithCode(kStopHungUp), "");
}

}  // namespace
}  // namespace tovan
