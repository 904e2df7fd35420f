// The device folder's mark: what the folder is, never when it was looked at.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/port_presence.h"

namespace tovan {
namespace {

namespace fs = std::filesystem;

TEST(ListingMark, StaysWhileTheFolderStaysAndMovesWithEachChange)
{
    const fs::path dev = fs::temp_directory_path() / ("tovan-mark-" + std::to_string(::getpid()));
    fs::create_directories(dev);
    const DiscoveryRoots roots{"/nonexistent", dev.string(), "/nonexistent"};
    // The folder's time an hour ahead of the clock, as after the clock was set back.
    const timespec ahead[2] = {{std::time(nullptr) + 3600, 0}, {std::time(nullptr) + 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dev.c_str(), ahead, 0), 0);

    std::string mark = listing_mark(roots);
    EXPECT_FALSE(mark.empty());
    EXPECT_EQ(listing_mark(roots), mark);
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"a node made", [&] { std::ofstream(dev / "ttyUSB0").flush(); }},
        {"a folder made", [&] { fs::create_directory(dev / "serial"); }},
        {"a folder removed", [&] { fs::remove(dev / "serial"); }},
    };
    for (const auto& c : changes) {
        c.change();
        const std::string now = listing_mark(roots);
        EXPECT_NE(now, mark) << c.what;
        EXPECT_EQ(listing_mark(roots), now) << c.what;
        mark = now;
    }
    fs::remove_all(dev);
    EXPECT_EQ(listing_mark(roots), "");  // no folder: no mark, the listing is read
}

}  // namespace
}  // namespace tovan
