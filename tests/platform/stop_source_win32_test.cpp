// The stop source on Windows, with console events delivered as the system
// delivers them (the kit's test driver starts the console's control routine).
#include "platform/stop_source.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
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

// The console's thread may still be in the notify when the program has
// ended its work and destroys the source, and what the notify reaches with
// it: the destructor waits until the notify has returned and that thread has
// ended.
TEST(StopSourceWin32Test, DestroyingTheSourceWaitsForANotifyUnderWay)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false, go = false, destroyed = false, destroyed_meanwhile = false;
    HANDLE console_thread = nullptr;
    bool console_thread_ended = false;
    auto source = std::make_unique<StopSource>();
    ASSERT_EQ(source->listen(SecondStop::Repeats,
                             [&](int) {
                                 std::unique_lock lock(mutex);
                                 ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(),
                                                   ::GetCurrentProcess(), &console_thread, SYNCHRONIZE, FALSE, 0);
                                 entered = true;
                                 changed.notify_all();
                                 changed.wait_for(lock, std::chrono::seconds(30), [&] { return go; });
                                 destroyed_meanwhile = destroyed;
                             }),
              0);
    std::thread console([] { EXPECT_EQ(drive::raise_close_signal(CTRL_C_EVENT), 0); });
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return entered; }));
    lock.unlock();
    std::thread destroyer([&] {
        source.reset();
        std::lock_guard done(mutex);
        console_thread_ended = ::WaitForSingleObject(console_thread, 0) == WAIT_OBJECT_0;
        destroyed = true;
        changed.notify_all();
    });
    // A moment for a destructor that does not wait to end; then the notify returns.
    lock.lock();
    changed.wait_for(lock, std::chrono::seconds(1), [&] { return destroyed; });
    go = true;
    changed.notify_all();
    lock.unlock();
    destroyer.join();
    console.join();
    EXPECT_FALSE(destroyed_meanwhile);
    // The program may exit once the source is gone: the console's thread has ended.
    EXPECT_TRUE(console_thread_ended);
    ::CloseHandle(console_thread);
}

// The system ends the process once the handler of a close, logoff or
// shutdown event returns: the handler holds until the work is done (the
// source destroyed), and says what was cut when the system's time runs out.
TEST(StopSourceWin32Test, SystemEndingEventsHoldTheSystemUntilTheWorkIsDone)
{
    const struct {
        DWORD event;
        int status;
    } cases[] = {{CTRL_CLOSE_EVENT, kStopHungUp}, {CTRL_LOGOFF_EVENT, kStopHungUp},
                 {CTRL_SHUTDOWN_EVENT, kStopTerminated}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        std::atomic<int> notified{0};
        std::atomic<bool> routine_returned{false}, cut{false};
        auto source = std::make_unique<StopSource>();
        source->hold_system_end(30000, [&] { cut = true; });
        ASSERT_EQ(source->listen(SecondStop::Ends, [&](int status) { notified = status; }), 0);
        std::thread console([&] {
            EXPECT_EQ(drive::raise_close_signal(static_cast<int>(c.event)), 0);
            routine_returned = true;
        });
        for (int i = 0; i < 1000 && notified == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(notified, c.status);
        // The work (the records) goes on meanwhile; the system waits.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(routine_returned);
        source.reset();
        console.join();
        EXPECT_TRUE(routine_returned);
        EXPECT_FALSE(cut);
    }
}

TEST(StopSourceWin32Test, WhenTheSystemsTimeRunsOutTheCutIsTold)
{
    std::atomic<bool> cut{false};
    StopSource source;
    source.hold_system_end(200, [&] { cut = true; });
    ASSERT_EQ(source.listen(SecondStop::Ends, [](int) {}), 0);
    ASSERT_EQ(drive::raise_close_signal(CTRL_CLOSE_EVENT), 0);
    EXPECT_TRUE(cut);
    EXPECT_EQ(source.status(), kStopHungUp);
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
