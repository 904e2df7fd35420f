#include "settings/settings_file.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using tovan::kSettingsSection;
using tovan::SettingsFile;

namespace {

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string templ = (fs::temp_directory_path() / "tovan-app-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir_ = templ;
        ini_ = (dir_ / "Tovan.ini").string();
    }

    void TearDown() override
    {
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(dir_, ec))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }

    static void put(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }

    static std::optional<std::string> contents(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::set<std::string> names_in_dir() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.insert(entry.path().filename().string());
        return names;
    }

    fs::path dir_;
    std::string ini_;
};

TEST_F(SettingsFileTest, DefaultsWhenFileSectionOrKeyAbsent)
{
    const std::optional<std::string> files[] = {
        std::nullopt,
        "[Other]\nCOM=COM9\nX=1\n",
        "COM=COM9\nX=1\n[T7WAssist]\n",  // keys before any section belong to none
        "[T7WAssist]\n; COM=COM9\nCOMX=COM9\nXY=1\n",
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.value_or("(no file)"));
        fs::remove(ini_);
        if (file)
            put(ini_, *file);
        const SettingsFile s(ini_);
        EXPECT_EQ(s.get_string(kSettingsSection, "COM"), "");
        EXPECT_EQ(s.get_string(kSettingsSection, "FileName"), "");
        EXPECT_EQ(s.get_string(kSettingsSection, "FileName", "dflt"), "dflt");
        EXPECT_EQ(s.get_int(kSettingsSection, "X", 10), 10);
        EXPECT_EQ(s.get_int(kSettingsSection, "Y", 10), 10);
        EXPECT_EQ(contents(ini_), file);  // reading never creates or changes the file
    }

    // A path that cannot be read as a file gives the defaults too.
    const SettingsFile dir(dir_.string());
    EXPECT_EQ(dir.get_string(kSettingsSection, "COM", "dflt"), "dflt");
    EXPECT_EQ(dir.get_int(kSettingsSection, "X", 10), 10);
}

TEST_F(SettingsFileTest, ReadsNamesWithoutCaseAndValuesWithoutBlanksOrQuotes)
{
    put(ini_,
        "; X=99\r\n"
        "[other]\r\n"
        "COM=COM5\r\n"
        "  [ t7wassist ]  \r\n"
        "  com  =  COM3  \r\n"
        "FILENAME=\"  /tmp/a b.bin \"\r\n"
        "x='7'\r\n"
        "Y=\"5'\r\n"
        "COM=COM8\r\n"
        "[T7WAssist]\r\n"
        "Extra=1\r\n");
    const SettingsFile s(ini_);
    EXPECT_EQ(s.get_string("T7WASSIST", "Com"), "COM3");               // first key wins
    EXPECT_EQ(s.get_string(kSettingsSection, "FileName"), "  /tmp/a b.bin ");  // quoted blanks kept
    EXPECT_EQ(s.get_int(kSettingsSection, "X", 10), 7);
    EXPECT_EQ(s.get_string(kSettingsSection, "Y"), "\"5'");           // unmatched quotes stay
    EXPECT_EQ(s.get_int(kSettingsSection, "Y", 10), 0);
    EXPECT_EQ(s.get_string(kSettingsSection, "Extra", "none"), "none");  // first section only
    EXPECT_EQ(s.get_string("OTHER", "com"), "COM5");
}

TEST_F(SettingsFileTest, GetIntParsesLeadingDecimalDigits)
{
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"42", 42},
        {"-13", -13},
        {"+7", 7},
        {"12abc", 12},
        {"1 2", 1},
        {"\" -4\"", -4},
        {"abc", 0},
        {"-", 0},
        {"0x1F", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", INT_MAX},  // beyond int: clamped
        {"-99999999999999999999999", INT_MIN},
        {"", 10},  // empty value reads as absent
        {"\"\"", 10},
    };
    const SettingsFile s(ini_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        put(ini_, std::string("[T7WAssist]\nX=") + c.text + "\n");
        EXPECT_EQ(s.get_int(kSettingsSection, "X", 10), c.expected);
    }
}

TEST_F(SettingsFileTest, WritesRoundTripWithoutCaching)
{
    SettingsFile s(ini_);
    ASSERT_EQ(s.write_string(kSettingsSection, "COM", "COM3"), 0);
    ASSERT_EQ(s.write_string(kSettingsSection, "FileName", "/home/u/fw image.bin"), 0);
    ASSERT_EQ(s.write_int(kSettingsSection, "X", -25), 0);
    ASSERT_EQ(s.write_int(kSettingsSection, "Y", INT_MIN), 0);
    ASSERT_EQ(s.write_int(kSettingsSection, "X", -26), 0);

    const SettingsFile other(ini_);
    EXPECT_EQ(other.get_string(kSettingsSection, "COM"), "COM3");
    EXPECT_EQ(other.get_string(kSettingsSection, "FileName"), "/home/u/fw image.bin");
    EXPECT_EQ(other.get_int(kSettingsSection, "X", 10), -26);
    EXPECT_EQ(other.get_int(kSettingsSection, "Y", 10), INT_MIN);
    EXPECT_EQ(contents(ini_),
              "[T7WAssist]\nCOM=COM3\nFileName=/home/u/fw image.bin\nX=-26\nY=-2147483648\n");

    // Another program changes the file: the next call sees it.
    put(ini_, "[T7WAssist]\nX=4\n");
    EXPECT_EQ(s.get_int(kSettingsSection, "X", 10), 4);
    EXPECT_EQ(s.get_string(kSettingsSection, "COM"), "");
    ASSERT_EQ(s.write_string(kSettingsSection, "COM", "COM1"), 0);
    EXPECT_EQ(contents(ini_), "[T7WAssist]\nX=4\nCOM=COM1\n");
}

TEST_F(SettingsFileTest, WriteChangesOnlyTheTargetLine)
{
    const struct {
        const char* what;
        std::optional<std::string> before;
        const char* key;
        const char* value;
        std::string after;
    } cases[] = {
        {"replaces the line, keeps the key's spelling, other lines and CRLF",
         "; Tovan\r\n[Other]\r\nCOM=1\r\n\r\n[t7wassist]\r\n  com = COM1 ; old\r\nodd line\r\nX=10\r\n",
         "COM", "COM7",
         "; Tovan\r\n[Other]\r\nCOM=1\r\n\r\n[t7wassist]\r\ncom=COM7\r\nodd line\r\nX=10\r\n"},
        {"inserts before the next section, after the section's last line",
         "[T7WAssist]\r\nCOM=COM1\r\n\r\n\r\n[Other]\r\nX=1\r\n",
         "X", "3",
         "[T7WAssist]\r\nCOM=COM1\r\nX=3\r\n\r\n\r\n[Other]\r\nX=1\r\n"},
        {"inserts into a section that has only its header",
         "[T7WAssist]\n\n[Other]\n", "X", "1", "[T7WAssist]\nX=1\n\n[Other]\n"},
        {"inserts after an unterminated last line",
         "[T7WAssist]\nCOM=COM1", "Y", "2", "[T7WAssist]\nCOM=COM1\nY=2\n"},
        {"appends the section after a line break the file lacked",
         "[Other]\r\nk=v", "COM", "COM2", "[Other]\r\nk=v\r\n[T7WAssist]\r\nCOM=COM2\r\n"},
        {"replaces only the first of duplicate keys",
         "[T7WAssist]\nX=1\nX=2\n", "X", "3", "[T7WAssist]\nX=3\nX=2\n"},
        {"finds the section after a byte order mark",
         "\xEF\xBB\xBF[T7WAssist]\nX=1\n", "X", "2", "\xEF\xBB\xBF[T7WAssist]\nX=2\n"},
        {"creates a missing file with \\n endings",
         std::nullopt, "FileName", "/fw.bin", "[T7WAssist]\nFileName=/fw.bin\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(ini_);
        if (c.before)
            put(ini_, *c.before);
        SettingsFile s(ini_);
        ASSERT_EQ(s.write_string(kSettingsSection, c.key, c.value), 0);
        EXPECT_EQ(contents(ini_), c.after);
    }
}

TEST_F(SettingsFileTest, RefusesLineBreaksAndLeavesFileUnchanged)
{
    const std::string original = "[T7WAssist]\r\nCOM=COM1\r\n";
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"T7WAssist", "FileName", "a.bin\nCOM=COM9"},
        {"T7WAssist", "FileName", "a.bin\r"},
        {"T7WAssist", "File\nCOM", "COM9"},
        {"T7WAssist]\r\n[Other", "COM", "COM9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        put(ini_, original);
        SettingsFile s(ini_);
        EXPECT_EQ(s.write_string(c.section, c.key, c.value), -1);
        EXPECT_EQ(contents(ini_), original);

        fs::remove(ini_);
        EXPECT_EQ(s.write_string(c.section, c.key, c.value), -1);
        EXPECT_FALSE(fs::exists(ini_));
    }
}

TEST_F(SettingsFileTest, FailsWhereFileCannotBeWritten)
{
    const std::string plain = (dir_ / "plain").string();
    put(plain, "data");
    fs::create_directory(dir_ / "adir");
    const std::string paths[] = {
        (dir_ / "missing" / "Tovan.ini").string(),  // no such folder
        plain + "/Tovan.ini",                       // a file where a folder should be
        (dir_ / "adir").string(),                   // a folder where the file should be
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        SettingsFile s(path);
        EXPECT_EQ(s.write_string(kSettingsSection, "COM", "COM1"), -1);
        EXPECT_EQ(s.write_int(kSettingsSection, "X", 1), -1);
    }
    EXPECT_EQ(contents(plain), "data");
    EXPECT_EQ(names_in_dir(), (std::set<std::string>{"plain", "adir"}));  // no temp file left

    if (::geteuid() == 0)
        return;  // permission bits do not stop root
    // A file that cannot be read must not be replaced by one holding a single key.
    put(ini_, "[T7WAssist]\nCOM=COM1\n");
    fs::permissions(ini_, fs::perms::owner_write);
    EXPECT_EQ(SettingsFile(ini_).write_string(kSettingsSection, "X", "1"), -1);
    fs::permissions(ini_, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(contents(ini_), "[T7WAssist]\nCOM=COM1\n");
    // A read-only folder.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(SettingsFile(ini_).write_string(kSettingsSection, "X", "1"), -1);
    fs::permissions(dir_, fs::perms::owner_all);
    EXPECT_EQ(contents(ini_), "[T7WAssist]\nCOM=COM1\n");
}

TEST_F(SettingsFileTest, KeepsPermissionBitsAndWritesThroughLinks)
{
    put(ini_, "[T7WAssist]\nCOM=COM1\n");
    ASSERT_EQ(::chmod(ini_.c_str(), 0640), 0);
    const fs::path link = dir_ / "link.ini";
    fs::create_symlink("Tovan.ini", link);

    SettingsFile s(link.string());
    ASSERT_EQ(s.write_string(kSettingsSection, "COM", "COM2"), 0);

    struct stat st {};
    ASSERT_EQ(::stat(ini_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contents(ini_), "[T7WAssist]\nCOM=COM2\n");
    EXPECT_EQ(names_in_dir(), (std::set<std::string>{"Tovan.ini", "link.ini"}));
}

TEST_F(SettingsFileTest, Utf8PathsAndValuesRoundTrip)
{
    const fs::path folder = dir_ / "設定";
    fs::create_directory(folder);
    const std::string ini = (folder / "トヴァン.ini").string();
    const std::string value = "/home/ユーザー/ファームウェア 第2版.bin";

    SettingsFile s(ini);
    ASSERT_EQ(s.write_string(kSettingsSection, "FileName", value), 0);
    EXPECT_EQ(s.get_string(kSettingsSection, "FileName"), value);
    EXPECT_EQ(contents(ini), "[T7WAssist]\nFileName=" + value + "\n");
}

}  // namespace
