// The stop request: a request with a status keeps the first status asked for;
// a plain one (a device taken out, a watch ended) is seen and wakes a waiter
// like any other, and asks for no exit status.
#include <gtest/gtest.h>

#include <thread>

#include "station/stop_request.h"

namespace tovan::station {
namespace {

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
