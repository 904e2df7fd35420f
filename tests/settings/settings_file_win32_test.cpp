// The settings file on Windows: text in the system code page, as an earlier
// Windows version of the utility wrote it. Run with code page 932 (Japanese),
// as scripts/test-windows does with LANG=ja_JP.UTF-8 under Wine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <windows.h>

#include "platform/file_replace_win32.h"
#include "platform/program_path.h"
#include "settings/settings_path.h"
#include "settings/settings_file.h"
#include "platform/windows_text.h"
#include "tests/support/file_bytes.h"

namespace tovan {
namespace {

namespace fs = std::filesystem;

fs::path from_utf8(const std::string& s)
{
    return fs::path(std::u8string(s.begin(), s.end()));
}

// "C:\ソフト\更新ﾌｧｲﾙ.bin": "ソ" ends in the byte of a backslash in Shift_JIS.
constexpr char kPathUtf8[] = "C:\\ソフト\\更新ﾌｧｲﾙ.bin";
constexpr char kPathSjis[] = "C:\\\x83\x5C\x83\x74\x83\x67\\\x8D\x58\x90\x56\xCC\xA7\xB2\xD9.bin";

TEST(WindowsText, ShiftJisBothWaysAndWhatItCannotHold)
{
    std::string sjis;
    ASSERT_EQ(code_page_from_utf8(932, kPathUtf8, sjis), 0);
    EXPECT_EQ(sjis, kPathSjis);
    EXPECT_EQ(utf8_from_code_page(932, kPathSjis), kPathUtf8);

    for (const char* utf8 : {"한국어", "\xF0\x9F\x98\x80", "\xC3"}) {  // no such characters; invalid UTF-8
        EXPECT_EQ(code_page_from_utf8(932, utf8, sjis), -1) << utf8;
        EXPECT_TRUE(sjis.empty());
    }
}

TEST(ProgramPathWin32, NamesThisTestProgramAndItsSettingsFile)
{
    const std::string path = program_path();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(from_utf8(path).filename(), "windows_tests.exe");
    EXPECT_TRUE(fs::is_regular_file(from_utf8(path)));
    EXPECT_EQ(from_utf8(settings_path_for(path)).filename(), "windows_tests.ini");
}

class SettingsFileWin32 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::GetACP() != 932)
            GTEST_SKIP() << "needs the Japanese system code page 932";
        dir = fs::temp_directory_path() / "tovan-settings-test";
        fs::create_directories(dir);
        ini = dir / "Tovan.ini";
        fs::remove(ini);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string utf8(const fs::path& p) const
    {
        const auto s = p.u8string();
        return std::string(s.begin(), s.end());
    }
    fs::path dir, ini;
};

TEST_F(SettingsFileWin32, ReadsAndWritesAShiftJisFileOfAnEarlierVersion)
{
    const std::string before = std::string("[T7WAssist]\r\nCOM=COM12\r\nFileName=") + kPathSjis +
                               "\r\nX=-20\r\nY=40\r\n";
    std::ofstream(ini, std::ios::binary) << before;
    SettingsFile settings(utf8(ini));
    EXPECT_EQ(settings.get_string(kSettingsSection, "FileName"), kPathUtf8);
    EXPECT_EQ(settings.get_string(kSettingsSection, "COM"), "COM12");
    EXPECT_EQ(settings.get_int(kSettingsSection, "X", 10), -20);

    ASSERT_EQ(settings.write_string(kSettingsSection, "FileName", "D:\\ｱｯﾌﾟﾃﾞｰﾄ.bin"), 0);
    EXPECT_EQ(test::file_text(ini), "[T7WAssist]\r\nCOM=COM12\r\nFileName=D:\\\xB1\xAF\xCC\xDF\xC3\xDE\xB0\xC4.bin"
                               "\r\nX=-20\r\nY=40\r\n");
}

TEST_F(SettingsFileWin32, NewFileHasWindowsLineEndsAndRefusesWhatTheCodePageLacks)
{
    SettingsFile settings(utf8(ini));
    ASSERT_EQ(settings.write_string(kSettingsSection, "FileName", kPathUtf8), 0);
    ASSERT_EQ(settings.write_int(kSettingsSection, "X", 10), 0);
    const std::string written = std::string("[T7WAssist]\r\nFileName=") + kPathSjis + "\r\nX=10\r\n";
    EXPECT_EQ(test::file_text(ini), written);

    // Stored changed, the path would name another file: it is not stored.
    EXPECT_EQ(settings.write_string(kSettingsSection, "FileName", "C:\\한국어.bin"), -1);
    EXPECT_EQ(test::file_text(ini), written);
    EXPECT_EQ(settings.get_string(kSettingsSection, "FileName"), kPathUtf8);
}

TEST_F(SettingsFileWin32, WhatIsNoSettingsFileOrIsReadOnlyIsNeverReplaced)
{
    const std::string original = "[T7WAssist]\r\nCOM=COM1\r\n";
    std::ofstream(ini, std::ios::binary) << original;
    ASSERT_TRUE(::SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_READONLY));
    SettingsFile settings(utf8(ini));
    EXPECT_EQ(settings.get_string(kSettingsSection, "COM"), "COM1");
    EXPECT_EQ(settings.write_string(kSettingsSection, "COM", "COM2"), -1);
    ASSERT_TRUE(::SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(test::file_text(ini), original);

    // The key is at the top: only the length makes this no settings file.
    const std::string large = original + std::string(std::size_t{1} << 20, ';');
    std::ofstream(ini, std::ios::binary) << large;
    EXPECT_EQ(settings.get_string(kSettingsSection, "COM", "dflt"), "dflt");
    EXPECT_EQ(settings.write_string(kSettingsSection, "COM", "COM2"), -1);
    EXPECT_EQ(test::file_text(ini), large);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // no temporary file

    SettingsFile device("NUL");
    EXPECT_EQ(device.get_string(kSettingsSection, "COM", "dflt"), "dflt");
    EXPECT_EQ(device.write_string(kSettingsSection, "COM", "COM2"), -1);
}

TEST_F(SettingsFileWin32, AFailedWriteKeepsTheFileAndTellsTheSystemsCode)
{
    const std::string original = "[T7WAssist]\r\nCOM=COM1\r\n";
    std::ofstream(ini, std::ios::binary) << original;
    ASSERT_TRUE(::SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_READONLY));
    SettingsFile settings(utf8(ini));
    EXPECT_EQ(settings.write_string(kSettingsSection, "COM", "COM2"), -1);
    EXPECT_EQ(settings.last_error(), ERROR_ACCESS_DENIED);
    ASSERT_TRUE(::SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_NORMAL));

    // The file held open by another program that does not let it be moved:
    // the replace fails and the file stays as it was, with nothing left
    // beside it.
    {
        const HANDLE held = ::CreateFileW(ini.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        EXPECT_EQ(settings.write_string(kSettingsSection, "COM", "COM2"), -1);
        EXPECT_NE(settings.last_error(), 0);
        ::CloseHandle(held);
    }
    EXPECT_EQ(test::file_text(ini), original);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    // A folder that is not there: the folder's code.
    SettingsFile nowhere(utf8(dir / "gone" / "Tovan.ini"));
    EXPECT_EQ(nowhere.write_string(kSettingsSection, "COM", "COM2"), -1);
    EXPECT_EQ(nowhere.last_error(), ERROR_PATH_NOT_FOUND);
    // A value refused is no failure of the file.
    EXPECT_EQ(settings.write_string(kSettingsSection, "COM", "COM\r\n[X]"), -1);
    EXPECT_EQ(settings.last_error(), 0);
}

// What a replace that failed half way leaves, put back as it was: the old
// file moved to the backup's name and the target's name free (as after
// ERROR_UNABLE_TO_MOVE_REPLACEMENT_2), or both still there (as after the
// other failures).
TEST_F(SettingsFileWin32, AReplaceThatFailedHalfWayPutsTheOldFileBack)
{
    const fs::path backup = dir / "Tovan.ini.old";
    const fs::path fresh = dir / "fresh";
    const struct {
        const char* what;
        bool target, backup;
        std::string kept;  // the target's text afterwards
    } cases[] = {
        {"the old file at the backup's name", false, true, "old"},
        {"both files under their own names", true, true, "current"},
        {"no backup made", true, false, "current"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(ini);
        if (c.target)
            std::ofstream(ini, std::ios::binary) << "current";
        if (c.backup)
            std::ofstream(backup, std::ios::binary) << "old";
        EXPECT_EQ(restore_replaced(ini.wstring(), backup.wstring()), 0u);
        EXPECT_EQ(test::file_text(ini), c.kept);
        EXPECT_FALSE(fs::exists(backup));
    }

    // A whole replace: the new text in place, no backup left; and a target
    // not there yet is created.
    std::ofstream(fresh, std::ios::binary) << "new";
    EXPECT_EQ(replace_through_backup(ini.wstring(), fresh.wstring(), backup.wstring()), 0u);
    EXPECT_EQ(test::file_text(ini), "new");
    fs::remove(ini);
    std::ofstream(fresh, std::ios::binary) << "newer";
    EXPECT_EQ(replace_through_backup(ini.wstring(), fresh.wstring(), backup.wstring()), 0u);
    EXPECT_EQ(test::file_text(ini), "newer");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace tovan
