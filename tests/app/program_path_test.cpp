/*
 * Checks that the running program finds its own absolute path, and that a settings path is derived
 * from a program path by text alone, so Windows-style paths are tested on any system.
 */
#include "app/program_path.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace {

TEST(ProgramPath, NamesThisTestProgram)
{
    const std::string path = tovan::program_path();
    // Ends the test here on an empty path, as front() below is undefined on an empty string.
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    // Ties the test to its executable's name: renaming the test program fails it.
    EXPECT_EQ(std::filesystem::path(path).filename(), "app_tests");
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
}

TEST(ProgramPath, SettingsPathFor)
{
    // Longer than Linux's usual 4096-byte path limit, so a result cut to a buffer of that size
    // would fail.
    const std::string long_name(5000, 'n');
    const struct {
        std::string program;
        std::string settings;
    } cases[] = {
        {"/opt/t/Tovan", "/opt/t/Tovan.ini"},
        {"/opt/t/Tovan.exe", "/opt/t/Tovan.ini"},
        {"/opt/t/Tovan.tar.gz", "/opt/t/Tovan.tar.ini"},   // only the last dot
        {"/a.b/Tovan", "/a.b/Tovan.ini"},                  // dot in a folder name
        {"C:\\x.y\\Tovan.EXE", "C:\\x.y\\Tovan.ini"},
        {"C:\\x.y\\Tovan", "C:\\x.y\\Tovan.ini"},
        {"/a.b\\Tovan", "/a.b\\Tovan.ini"},
        {"/opt/t/Tovan.", "/opt/t/Tovan.ini"},
        {"Tovan", "Tovan.ini"},
        {"/opt/" + long_name + ".bin", "/opt/" + long_name + ".ini"},
        {"", ""},  // no program path, no settings path
    };
    for (const auto& c : cases)
        EXPECT_EQ(tovan::settings_path_for(c.program), c.settings) << "program path: " << c.program;
}

}  // namespace
