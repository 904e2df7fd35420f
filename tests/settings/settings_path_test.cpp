/*
 * Checks, on plain strings, how the settings path is derived from the program's path and how its
 * folder is named to the user. Both kinds of separator are tried on whatever system runs the
 * tests.
 */
#include "settings/settings_path.h"

#include <gtest/gtest.h>

namespace {

TEST(SettingsPath, BesideTheProgramWithTheExtensionIni)
{
    // Longer than Linux's PATH_MAX (4096) and Windows' MAX_PATH (260), so a result cut to such a
    // buffer fails the comparison.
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

TEST(SettingsPath, TheFolderAsTheUserIsToldIt)
{
    // A root keeps its separator, because "C:" alone would mean the current folder of that drive.
    const struct {
        const char* settings;
        const char* folder;
    } cases[] = {
        {"/opt/t/Tovan.ini", "/opt/t"},
        {"C:\\Users\\a\\Tovan.ini", "C:\\Users\\a"},
        {"/Tovan.ini", "/"},
        {"C:\\Tovan.ini", "C:\\"},
        {"Tovan.ini", "."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tovan::settings_folder(c.settings), c.folder) << c.settings;
}

}  // namespace
