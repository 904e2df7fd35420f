/*
 * Tests SettingsFile against real files on disk: the values it reads from an INI text, the exact
 * bytes a write leaves behind, and the files it must refuse to read or replace. The fixture gives
 * a test a fresh temporary folder and works on the file directly, not through SettingsFile, so
 * that results are compared as raw bytes and a stray file left by a write shows up. Probes that
 * could block, or that need an ordinary user's rights, run in a forked child that sends its answer
 * back as text through a pipe. Some write cases need root and are skipped without it.
 */
#include "settings/settings_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using tovan::kSettingsSection;
using tovan::SettingsFile;

namespace {

// Also used as the group id, both when a child gives up root and when a test file changes owner.
constexpr uid_t kNobody = 65534;

// Runs `probe` in a child process, as the user nobody when asked, ended by an
// alarm should it hang: the text it returned, or nothing when it did not
// finish.
std::optional<std::string> in_child(const std::function<std::string()>& probe, bool as_nobody = false)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    // A failed fork (-1) skips the child's branch and runs on through the parent's code; the check
    // before waitpid catches it.
    const pid_t pid = ::fork();
    // The child leaves through _exit, which runs no exit handlers and flushes no inherited stdio
    // buffers, so the parent's test run is not finished twice.
    if (pid == 0) {
        ::close(fds[0]);
        ::alarm(5);
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups, so the supplementary groups and the group id go first.
        if (as_nobody && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(2);
        const std::string result = probe();
        // A short or failed write exits with 3, so the parent reports nothing rather than a cut
        // text.
        const bool sent = ::write(fds[1], result.data(), result.size()) == static_cast<ssize_t>(result.size());
        ::_exit(sent ? 0 : 3);
    }
    ::close(fds[1]);
    // The parent's own write end had to be closed before this loop: read returns 0 only when no
    // writer is left, and an open copy here would make it wait forever.
    std::string result;
    char buffer[256];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    // The test of pid comes first because waitpid(-1) would wait for any child. A child ended by
    // the alarm died of a signal, so WIFEXITED is false; exit codes 2 and 3 mean that the change
    // of user or the sending failed.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return result;
}

// Only the folder exists when a test starts. ini_ is just a path in it, so a test that needs a
// file puts one there, and names_in_dir() can be compared with an exact set.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's in place, so it needs a buffer it may change;
        // dir_ is set only once that has worked.
        std::string templ = (fs::temp_directory_path() / "tovan-app-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir_ = templ;
        ini_ = (dir_ / "Tovan.ini").string();
    }

    void TearDown() override
    {
        // Owner rights are added back first, as a closed subfolder would keep its entries from
        // being removed. The loop visits what is in dir_ but not dir_ itself, so a test that
        // narrows dir_ has to open it again.
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(dir_, ec))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }

    static void put(const std::string& path, const std::string& text)
    {
        // Replaces the former content. The temporary stream is closed at the end of the statement,
        // so the text is in the file when this returns.
        std::ofstream(path, std::ios::binary) << text;
    }

    static std::optional<std::string> contents(const std::string& path)
    {
        // A file that cannot be opened gives nullopt, an empty one an empty string, so "no file"
        // and "empty file" stay apart in comparisons.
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
    // The last text has the right section, but only a commented-out COM and keys that merely begin
    // like the wanted ones: COMX and XY must not answer for COM and X.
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
    // Each line carries one trap: a key in a comment, the same key in another section, blanks
    // around names, both kinds of quotes, a mismatched pair, a repeated key and a repeated
    // section.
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
    // The value is present but starts with a quote, not a digit, so it counts as 0; the default 10
    // is only for an absent or empty value.
    EXPECT_EQ(s.get_int(kSettingsSection, "Y", 10), 0);
    // [ t7wassist ] and [T7WAssist] are the same name without case, so the second one is a
    // duplicate and its Extra is not found.
    EXPECT_EQ(s.get_string(kSettingsSection, "Extra", "none"), "none");  // first section only
    EXPECT_EQ(s.get_string("OTHER", "com"), "COM5");
}

TEST_F(SettingsFileTest, GetIntParsesLeadingDecimalDigits)
{
    // Text without leading digits gives 0, not the default: "0x1F" stops at the x after reading 0.
    // In "\" -4\"" the quotes go first and the blank they kept is then skipped, which leaves -4.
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
    // One object serves all the cases although its file does not exist yet: get_int has to look at
    // the file on each call.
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
    // The second write of X must replace its line where it stands: in the text compared below,
    // X=-26 still comes before Y.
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
    // A write starts from the file as it is now, so the FileName and Y written earlier must not
    // come back.
    ASSERT_EQ(s.write_string(kSettingsSection, "COM", "COM1"), 0);
    EXPECT_EQ(contents(ini_), "[T7WAssist]\nX=4\nCOM=COM1\n");
}

TEST_F(SettingsFileTest, WriteChangesOnlyTheTargetLine)
{
    // before and after are whole files, compared byte for byte. In the first case "  com = COM1 ;
    // old" becomes "com=COM7": the key's spelling stays, while the indent, the blanks around the
    // sign and the trailing text go with the old value. Added lines take the file's own line
    // ending, as the \r\n in the "[Other]\r\nk=v" case shows.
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
    // Written as they are, these would add lines of their own: "a.bin\nCOM=COM9" would read back
    // as a FileName and a second key COM. The break is tried in the value, the key and the
    // section.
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

        // The same call again with no file there: a refused write must not create one either.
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
    // The path that runs through "plain" as if it were a folder must not have cost that file its
    // content.
    EXPECT_EQ(contents(plain), "data");
    EXPECT_EQ(names_in_dir(), (std::set<std::string>{"plain", "adir"}));  // no temp file left

}

TEST_F(SettingsFileTest, NothingTheUserMayNotWriteIsReplaced)
{
    const std::string original = "[T7WAssist]\nCOM=COM1\n";
    // A file without any write permission is read-only for every user, root
    // included.
    put(ini_, original);
    ASSERT_EQ(::chmod(ini_.c_str(), 0444), 0);
    SettingsFile s(ini_);
    EXPECT_EQ(s.get_string(kSettingsSection, "COM"), "COM1");
    EXPECT_EQ(s.write_string(kSettingsSection, "COM", "COM2"), -1);
    EXPECT_EQ(s.last_error(), EACCES);
    EXPECT_EQ(contents(ini_), original);
    EXPECT_EQ(names_in_dir(), std::set<std::string>{"Tovan.ini"});
    // A folder that is not there gives its own code; a value refused is no
    // failure of the file.
    SettingsFile nowhere((dir_ / "gone" / "Tovan.ini").string());
    EXPECT_EQ(nowhere.write_string(kSettingsSection, "COM", "COM2"), -1);
    EXPECT_EQ(nowhere.last_error(), ENOENT);
    EXPECT_EQ(nowhere.write_string(kSettingsSection, "COM", "COM2\n[X]"), -1);
    // The refused value clears the ENOENT of the call before, so the code speaks of the latest
    // write only.
    EXPECT_EQ(nowhere.last_error(), 0);

    // Both chown and the child's change of user need root. The checks above have already run by
    // then for any user.
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    // The rest as a normal user: permission bits do not stop root. The folder
    // is open to that user unless a case says otherwise, so that only the
    // file itself stands in the way.
    const struct {
        const char* what;
        mode_t file_mode;
        uid_t owner;
        mode_t dir_mode;
    } cases[] = {
        {"a read-only file", 0444, kNobody, 0777},
        {"another user's file", 0644, 0, 0777},
        // Never replaced by one holding a single key.
        {"a file the user cannot read", 0200, kNobody, 0777},
        {"a read-only folder", 0644, kNobody, 0555},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // mkdtemp makes the folder with mode 0700, which would shut the other user out. The case's
        // own dir_mode is set last, after the file has been prepared.
        ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
        fs::remove(ini_);
        put(ini_, original);
        ASSERT_EQ(::chown(ini_.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(ini_.c_str(), c.file_mode), 0);
        ASSERT_EQ(::chmod(dir_.c_str(), c.dir_mode), 0);
        // A process cannot take root back after this setuid, so only the child gives it up and the
        // test itself stays root for the next case.
        const auto result = in_child(
            [&] { return std::to_string(SettingsFile(ini_).write_string(kSettingsSection, "COM", "COM2")); },
            true);
        ASSERT_EQ(::chmod(dir_.c_str(), 0700), 0);
        // A child that hung or could not change user gives nullopt, which also differs from "-1",
        // so the case cannot pass without the write having been tried.
        EXPECT_EQ(result, std::string("-1"));
        EXPECT_EQ(contents(ini_), original);
        EXPECT_EQ(names_in_dir(), std::set<std::string>{"Tovan.ini"});
    }
}

TEST_F(SettingsFileTest, WhatIsNoRegularFileReadsAsAbsentAtOnceAndIsNotReplaced)
{
    // Opening a FIFO that has no writer can block, and /dev/zero never ends, so a plain read would
    // hang on them. The probe therefore runs in a child under the alarm.
    const struct {
        const char* what;
        std::function<std::string()> make;
        fs::file_type type;
        bool write;  // the system's own devices are only read
    } cases[] = {
        {"a FIFO",
         [&] {
             EXPECT_EQ(::mkfifo(ini_.c_str(), 0666), 0);
             return ini_;
         },
         fs::file_type::fifo, true},
        {"a link to /dev/zero",
         [&] {
             fs::create_symlink("/dev/zero", ini_);
             return ini_;
         },
         fs::file_type::symlink, false},
        {"/dev/null", [] { return std::string("/dev/null"); }, fs::file_type::character, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(ini_);
        const std::string path = c.make();
        const auto result = in_child([&] {
            SettingsFile s(path);
            std::string seen = s.get_string(kSettingsSection, "COM", "dflt") + " " +
                               std::to_string(s.get_int(kSettingsSection, "X", 10));
            if (c.write)
                seen += " " + std::to_string(s.write_string(kSettingsSection, "COM", "COM1"));
            return seen;
        });
        EXPECT_EQ(result, std::string(c.write ? "dflt 10 -1" : "dflt 10"));
        // symlink_status does not follow links: the link to /dev/zero must still be a link, not a
        // file put in its place.
        EXPECT_EQ(fs::symlink_status(path).type(), c.type);
        EXPECT_EQ(names_in_dir(), path == ini_ ? std::set<std::string>{"Tovan.ini"} : std::set<std::string>{});
    }
}

TEST_F(SettingsFileTest, AFileOverOneMebibyteIsNeitherReadNorReplaced)
{
    // The key is at the top: only the length tells the two files apart.
    std::string text = "[T7WAssist]\nCOM=COM9\n";
    // Fill, then cut to exactly 1048576 bytes: the two lines at the top take 21, and the rest is
    // one long comment line.
    text.append(std::size_t{1} << 20, ';');
    text.resize(std::size_t{1} << 20);
    put(ini_, text);
    SettingsFile s(ini_);
    EXPECT_EQ(s.get_string(kSettingsSection, "COM"), "COM9");
    ASSERT_EQ(s.write_string(kSettingsSection, "COM", "COM8"), 0);  // the same length

    // One byte more, 1048577, crosses the limit. The text is read back first because COM is now
    // COM8.
    text = *contents(ini_) + "\n";
    put(ini_, text);
    EXPECT_EQ(s.get_string(kSettingsSection, "COM", "dflt"), "dflt");
    EXPECT_EQ(s.write_string(kSettingsSection, "COM", "COM1"), -1);
    // Compared inside EXPECT_TRUE so that a failure does not print a mebibyte of text twice.
    EXPECT_TRUE(contents(ini_) == text) << "the file changed";
    EXPECT_EQ(names_in_dir(), std::set<std::string>{"Tovan.ini"});
}

TEST_F(SettingsFileTest, KeepsPermissionBitsAndReadsAndWritesThroughLinks)
{
    put(ini_, "[T7WAssist]\nCOM=COM1\n");
    ASSERT_EQ(::chmod(ini_.c_str(), 0640), 0);
    const fs::path link = dir_ / "link.ini";
    // The target is relative, so it is resolved from the link's own folder and not from the
    // working directory.
    fs::create_symlink("Tovan.ini", link);

    SettingsFile s(link.string());
    EXPECT_EQ(s.get_string(kSettingsSection, "COM"), "COM1");
    ASSERT_EQ(s.write_string(kSettingsSection, "COM", "COM2"), 0);
    EXPECT_EQ(s.get_string(kSettingsSection, "COM"), "COM2");

    struct stat st {};
    ASSERT_EQ(::stat(ini_.c_str(), &st), 0);
    // The mask drops the file type bits. 0640 differs from the 0600 mkstemp gives and from the
    // 0644 of a new file under the usual umask, so a replacement that lost the mode would show.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // A rename onto the link's own path would have put a regular file in its place and left
    // Tovan.ini with the old value.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contents(ini_), "[T7WAssist]\nCOM=COM2\n");
    EXPECT_EQ(names_in_dir(), (std::set<std::string>{"Tovan.ini", "link.ini"}));
}

TEST_F(SettingsFileTest, Utf8PathsAndValuesRoundTrip)
{
    const fs::path folder = dir_ / "設定";
    fs::create_directory(folder);
    const std::string ini = (folder / "トヴァン.ini").string();
    // Folder, file name and value all hold multi-byte characters, and the value a blank as well;
    // the bytes must come out of the file exactly as they went in.
    const std::string value = "/home/ユーザー/ファームウェア 第2版.bin";

    SettingsFile s(ini);
    ASSERT_EQ(s.write_string(kSettingsSection, "FileName", value), 0);
    EXPECT_EQ(s.get_string(kSettingsSection, "FileName"), value);
    EXPECT_EQ(contents(ini), "[T7WAssist]\nFileName=" + value + "\n");
}

}  // namespace
