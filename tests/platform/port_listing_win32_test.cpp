// The port listing on Windows: the COM ports of this system, as the stage
// provides them.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/natural_order.h"
#include "platform/port_listing.h"
#include "tests/support/test_env.h"

namespace tovan {
namespace {

TEST(PortListingWin32, ListsTheStagePortsOnceEachByComNameInNaturalOrder)
{
    const test::NullModem pair = test::null_modem();
    const std::string sim = test::env("TOVAN_TEST_SIM_PORT");
    // Without the stage's names the test stops here rather than searching the listing for an empty
    // name.
    ASSERT_FALSE(pair.a.empty()) << "TOVAN_TEST_NULL_MODEM is not set";
    ASSERT_FALSE(sim.empty()) << "TOVAN_TEST_SIM_PORT is not set";
    ASSERT_TRUE(port_listing_supported());

    const std::vector<PortInfo> ports = discover_ports(DiscoveryRoots{});
    std::vector<std::string> names;
    for (const PortInfo& port : ports) {
        names.push_back(port.name);
        EXPECT_EQ(port.device_path, port.name);
        // The empty list does not say that the port is free: holders_known is false along with it.
        EXPECT_TRUE(port.holders.empty()) << port.name;
        EXPECT_FALSE(port.holders_known) << port.name;
    }
    // Counting instead of finding also catches duplicates: a missing port gives 0 and one listed
    // twice gives 2, while further ports on the system do no harm.
    for (const std::string& wanted : {pair.a, pair.b, sim})
        EXPECT_EQ(std::count(names.begin(), names.end(), wanted), 1)
            << wanted << " in " << ::testing::PrintToString(names);
    // Plain string order would put COM10 before COM2.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), natural_less)) << ::testing::PrintToString(names);
}

}  // namespace
}  // namespace tovan
