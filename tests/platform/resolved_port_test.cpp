// A port name resolved once: the path it stands for and the device behind it,
// through links, for nodes and for names with nothing behind them yet; a
// name that stands for a node under /dev only once the node is there is
// found when it appears. (The COM spellings: port_name_test and the serial
// line's own tables.)
#include "platform/resolved_port.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/pty_pair.h"

namespace tovan {
namespace {

namespace fs = std::filesystem;

TEST(ResolvedPort, LinksNodesAndMissingNamesResolveToTheirPathAndDevice)
{
    test::PtyPair pty;
    ASSERT_FALSE(pty.slave.empty());
    const fs::path link = fs::temp_directory_path() / ("tovan-resolve-link-" + std::to_string(::getpid()));
    fs::remove(link);
    fs::create_symlink(pty.slave, link);
    const PortIdentity slave = look_again(resolve_port(pty.slave), {}).identity;
    const PortIdentity null = look_again(resolve_port("/dev/null"), {}).identity;
    ASSERT_TRUE(slave.present);
    ASSERT_TRUE(null.present);
    const struct {
        std::string name;
        std::string path;
        PortIdentity identity;
    } cases[] = {
        {link.string(), link.string(), slave},  // the link stays as given; the device is the node behind it
        {pty.slave, pty.slave, slave},
        {"null", "/dev/null", null},            // a bare name of a node under /dev
        {"/nonexistent/ttyX", "/nonexistent/ttyX", {}},
        {"tovan-no-such-port", "tovan-no-such-port", {}},
    };
    for (const auto& c : cases) {
        const ResolvedPort port = look_again(resolve_port(c.name), {});
        EXPECT_EQ(port.name, c.name);
        EXPECT_EQ(port.path, c.path) << c.name;
        EXPECT_EQ(port.identity, c.identity) << c.name;
    }
    fs::remove(link);
}

// The link is made under /dev only after the name was resolved, as udev makes
// a node when a device is plugged in; then it leads to another device.
TEST(ResolvedPort, ABareNameIsResolvedWhenItsNodeAppearsAndLookedAtAfreshAfter)
{
    const std::string name = "tovan-resolve-" + std::to_string(::getpid());
    const fs::path node = fs::path("/dev") / name;
    if (::access("/dev", W_OK) != 0)
        GTEST_SKIP() << "/dev is not writable here";
    test::PtyPair first, second;
    ASSERT_FALSE(first.slave.empty());
    ASSERT_FALSE(second.slave.empty());

    const ResolvedPort missing = look_again(resolve_port(name), {});
    EXPECT_EQ(missing.path, name);
    EXPECT_FALSE(missing.identity.present);

    fs::create_symlink(first.slave, node);
    const ResolvedPort appeared = look_again(missing, {});
    EXPECT_EQ(appeared.path, node.string());
    EXPECT_EQ(appeared.identity, look_again(resolve_port(first.slave), {}).identity);

    fs::remove(node);
    fs::create_symlink(second.slave, node);
    const ResolvedPort replaced = look_again(appeared, {});
    EXPECT_EQ(replaced.path, node.string());
    EXPECT_TRUE(replaced.identity.present);
    EXPECT_NE(replaced.identity, appeared.identity);

    fs::remove(node);
    EXPECT_FALSE(look_again(replaced, {}).identity.present);
}

}  // namespace
}  // namespace tovan
