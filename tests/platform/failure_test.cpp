#include "platform/failure.h"

#include <gtest/gtest.h>

#include "platform/port_claim.h"

namespace tovan {
namespace {

// The kind travels with the code, so that a hint is chosen from the failure alone.
TEST(Failure, TakesItsKindFromTheSystemsCode)
{
    const struct {
        int code;
        ErrorKind kind;
    } cases[] = {
        {port_busy_code(), ErrorKind::Held},
        {not_serial_code(), ErrorKind::NotSerial},
        {0, ErrorKind::Other},  // no call of the system failed
    };
    for (const auto& c : cases) {
        const Failure failure = failure_of(c.code, "words", FailureCause::ImageRead);
        EXPECT_EQ(failure.code, c.code);
        EXPECT_EQ(failure.kind, c.kind) << c.code;
        EXPECT_EQ(failure.cause, FailureCause::ImageRead);
        EXPECT_EQ(failure.message, "words");
    }
}

// A claim another station holds is held whether or not the platform gave a code for it.
TEST(Failure, AClaimHeldElsewhereIsHeldWithOrWithoutACode)
{
    for (const int code : {0, port_busy_code()}) {
        const Failure failure = claim_held(code, {4242, "tovan-station"});
        EXPECT_EQ(failure.kind, ErrorKind::Held) << code;
        EXPECT_EQ(failure.code, code);
        EXPECT_EQ(failure.cause, FailureCause::PortClaimed);
        EXPECT_EQ(failure.holder.pid, 4242);
        EXPECT_EQ(failure.holder.command, "tovan-station");
    }
}

}  // namespace
}  // namespace tovan
