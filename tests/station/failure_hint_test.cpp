// The hints after a failure: a port refused as held by another program that
// has left the system since is worded as a device gone (Windows refuses with
// the held port's code the open of a port whose adapter was just pulled);
// names from outside are escaped; a refused permission names who may open.
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <fstream>

#include "platform/system_error.h"
#include "res/texts.h"
#include "station/failure_hint.h"
#include "tests/support/fake_ports.h"
#include "text/text_fill.h"

namespace tovan::station {
namespace {

TEST(FailureHint, PortRefusedAsHeldIsHeldWhilePresentAndGoneOnceItHasLeft)
{
    test::FakePorts tree;
    const auto port = std::filesystem::temp_directory_path() / ("tovan-hint-port-" + std::to_string(::getpid()));
    std::ofstream(port).flush();
    const std::string present = port.string(), pulled = present + "-pulled";
    const struct {
        std::string port;
        std::string hint;
    } cases[] = {
        {present, fill_text(text::kHintPortHeld, {present, ""})},
        {pulled, fill_text(text::kHintPortGone, {pulled})},
    };
    for (const auto& c : cases) {
        DeviceResult result;
        result.port = result.device_path = c.port;
        result.port_failed = true;
        result.port_failure = failure_of(port_busy_code());
        EXPECT_EQ(failure_hint(result, "image.bin", tree.roots()), c.hint) << c.port;
    }
    std::filesystem::remove(port);
}

// A name from outside with a line end in it never starts a line of its own.
TEST(FailureHint, PortAndImageNamesAreShownEscaped)
{
    test::FakePorts tree;
    const std::string port = "/nonexistent/tty\nUSB0", image = "/tmp/image\n.bin";
    const auto port_failed = [&](int code) {
        DeviceResult result;
        result.port = result.device_path = port;
        result.port_failed = true;
        result.port_failure = failure_of(code);
        return result;
    };
    const auto ended = [&](DownloadResult how) {
        DeviceResult result;
        result.port = result.device_path = port;
        result.outcome.result = how;
        return result;
    };
    const struct {
        const char* what;
        DeviceResult result;
        std::string shown;
    } cases[] = {
        {"missing", port_failed(ENOENT), "tty\\x0aUSB0"},
        {"not serial", port_failed(ENOTTY), "tty\\x0aUSB0"},
        {"other", port_failed(EINVAL), "tty\\x0aUSB0"},
        {"no reply", ended(DownloadResult::NoReply), "tty\\x0aUSB0"},
        {"refused", ended(DownloadResult::Refused), "tty\\x0aUSB0"},
        {"write", ended(DownloadResult::BlockWriteFailed), "tty\\x0aUSB0"},
        {"image read", ended(DownloadResult::ImageReadFailed), "image\\x0a.bin"},
        {"image open", ended(DownloadResult::ImageOpenFailed), "image\\x0a.bin"},
    };
    for (const auto& c : cases) {
        const std::string hint = failure_hint(c.result, image, tree.roots());
        EXPECT_EQ(hint.find('\n'), std::string::npos) << c.what << ": " << hint;
        EXPECT_NE(hint.find(c.shown), std::string::npos) << c.what << ": " << hint;
    }
    EXPECT_EQ(image_hint(image, failure_of(0, {}, FailureCause::ImageRead)), fill_text(text::kHintImageRead, {"/tmp/image\\x0a.bin"}));
}

// The permission hint names the group that may open the node, or says that
// none may; where the node cannot be asked it keeps the general words.
TEST(FailureHint, NoPermissionNamesTheNodesGroupOrItsOwnerAlone)
{
    test::FakePorts tree;
    const auto node = std::filesystem::temp_directory_path() / ("tovan-hint-node-" + std::to_string(::getpid()));
    std::ofstream(node).flush();
    const std::string port = node.string();
    struct stat st {};
    ASSERT_EQ(::stat(port.c_str(), &st), 0);
    const group* group = ::getgrgid(st.st_gid);
    const passwd* owner = ::getpwuid(st.st_uid);
    ASSERT_TRUE(group && owner);
    const std::string group_name = group->gr_name, owner_name = owner->pw_name;
    const struct {
        std::string port;
        mode_t mode;
        std::string hint;
    } cases[] = {
        {port, 0660, fill_text(text::kHintPortDeniedGroup, {port, group_name})},
        {port, 0640, fill_text(text::kHintPortDeniedOwnerOnly, {port, owner_name})},  // the group may only read
        {port, 0600, fill_text(text::kHintPortDeniedOwnerOnly, {port, owner_name})},
        {port + "-gone", 0600, fill_text(text::kHintPortDenied, {port + "-gone"})},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(::chmod(port.c_str(), c.mode), 0);
        DeviceResult result;
        result.port = result.device_path = c.port;
        result.port_failed = true;
        result.port_failure = failure_of(EACCES);
        EXPECT_EQ(failure_hint(result, "image.bin", tree.roots()), c.hint) << std::oct << c.mode;
    }
    std::filesystem::remove(node);
}

TEST(FailureHint, HoldersAreNamedUpToFiveAndCountedAfter)
{
    const auto holders = [](int count, const std::string& command) {
        std::vector<PortHolder> list;
        for (int pid = 1; pid <= count; ++pid)
            list.push_back({pid, command});
        return list;
    };
    const struct {
        std::vector<PortHolder> holders;
        std::string text;
    } cases[] = {
        {{}, ""},
        {{{0, "unknown"}}, ""},
        {holders(2, "mini\ncom"), " (pid 1 mini\\x0acom, pid 2 mini\\x0acom)"},
        {holders(5, "cat"), " (pid 1 cat, pid 2 cat, pid 3 cat, pid 4 cat, pid 5 cat)"},
        {holders(7, ""), " (pid 1, pid 2, pid 3, pid 4, pid 5 and 2 more)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(holders_text(c.holders), c.text);
}

}  // namespace
}  // namespace tovan::station
