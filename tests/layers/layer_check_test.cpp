// The layer rule over small trees of real files: which arrows pass, which are
// named with their file and line (to folders and to GUI toolkits), includes
// through a macro, the rule's own block, and the README's rule for the
// toolkits.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <utility>

#include "tests/layers/layer_check.h"

namespace tovan::layers {
namespace {

namespace fs = std::filesystem;

// The prose line and the fences are there to be skipped by the parser. kit_native stands only on
// the right of an arrow, so it is a layer with no line of its own and may include nothing but
// itself. Toolkit names stand among the allowed targets just like folders.
constexpr char kRule[] = R"(Some prose.
```layers
app     -> app/kit lib
app/kit -> kit_native <Q*> <windows.h> <win32-gui>
lib     -> <windows.h>
```
)";

// Each test writes a small tree under root_, then calls findings(), which scans the tree from disk
// at that moment and checks it against rule_. Files therefore have to be written before the call.
class LayerCheckTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The test's name is part of the folder's name, so tests of this fixture running side by
        // side do not see each other's files.
        root_ = fs::temp_directory_path() /
                ("tovan-layers-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that ended before TearDown may have left files here, and the scan would report
        // them too.
        fs::remove_all(root_);
        std::string error;
        ASSERT_EQ(rule_.parse(kRule, error), 0) << error;
    }
    void TearDown() override { fs::remove_all(root_); }

    void write(const std::string& path, const std::string& text)
    {
        // An ofstream does not create folders, so without this the file would silently not be
        // written.
        fs::create_directories((root_ / path).parent_path());
        std::ofstream(root_ / path) << text;
    }
    void write_all(std::initializer_list<std::pair<std::string, std::string>> files)
    {
        for (const auto& [path, text] : files)
            write(path, text);
    }
    std::vector<std::string> findings() { return check_layers(rule_, scan_includes(root_)); }

    fs::path root_;
    LayerRule rule_;
};

TEST_F(LayerCheckTest, ArrowsTheRuleAllowsPass)
{
    // "local.h" is looked up beside the including file, which is why app/kit/local.h has to exist
    // though it is empty. kit_native/window.h is not in the tree and still passes, because the
    // start of its path names the layer. The spaced "#  include" counts as an include as well.
    write_all({
        {"app/main.cpp", "#include \"app/window.h\"\n#include \"lib/codec.h\"\n#include <vector>\n"},
        {"app/window.h", "#include \"app/kit/dialog.h\"\n"},
        {"app/kit/dialog.h", "#include \"kit_native/window.h\"\n#include \"local.h\"\n"},
        {"app/kit/local.h", ""},
        {"lib/codec.h", ""},
        {"lib/codec.cpp", "#include \"lib/codec.h\"\n  #  include \"codec.h\"\n"},
    });
    EXPECT_EQ(findings(), std::vector<std::string>{});
}

TEST_F(LayerCheckTest, AForbiddenArrowIsNamedWithItsFileAndLine)
{
    write_all({
        {"lib/codec.h", "// the codec\n#include \"lib/table.h\"\n#include \"app/kit/dialog.h\"\n"},
        {"lib/table.h", ""},
        {"app/kit/dialog.h", "#include \"../window.h\"\n"},
        {"app/window.h", ""},
    });
    EXPECT_EQ(findings(), (std::vector<std::string>{
                              "app/kit/dialog.h:1: #include \"../window.h\": app/kit may not include app",
                              "lib/codec.h:3: #include \"app/kit/dialog.h\": lib may not include app/kit",
                          }));
}

TEST_F(LayerCheckTest, FilesAndPathsInNoLayerAreFindings)
{
    // Here either end of an include can lack a layer. In the second file the included path does,
    // in the first the including file itself, although its target lib/codec.h is in one.
    write_all({
        {"tools/gen.cpp", "#include \"lib/codec.h\"\n"},
        {"lib/codec.h", "#include \"generated/table.h\"\n"},
    });
    EXPECT_EQ(findings(), (std::vector<std::string>{
                              "lib/codec.h:1: #include \"generated/table.h\": generated/table.h is in no layer",
                              "tools/gen.cpp:1: #include \"lib/codec.h\": tools/gen.cpp is in no layer",
                          }));
}

TEST_F(LayerCheckTest, BuildTreesAndHiddenFoldersAreNotRead)
{
    write_all({
        {"build/CMakeCache.txt", ""},
        {"build/app/moc_window.cpp", "#include \"nowhere/x.h\"\n"},
        {".git/hooks/x.cpp", "#include \"nowhere/x.h\"\n"},
        {"lib/codec.h", ""},
    });
    EXPECT_EQ(findings(), std::vector<std::string>{});
}

TEST_F(LayerCheckTest, ToolkitHeadersPassOnlyWhereTheRuleNamesThem)
{
    // <queue> passes because only a capital Q marks Qt, while <GdiPlus.h> is caught whatever its
    // case. app may not use <windows.h> even though app/kit may: a permission does not pass along
    // an arrow. In tools/gen.cpp, which has no layer, <string> gives no finding and <QDialog>
    // does.
    write_all({
        {"app/kit/dialog.cpp",
         "#include <QDialog>\n#include <QtWidgets/QDialog>\n#include <Qt>\n#include <windows.h>\n"
         "#include <commctrl.h>\n#include <CommDlg.h>\n"},
        {"lib/serial_win32.cpp",
         "#include <windows.h>\n#include <Windows.h>\n#include <setupapi.h>\n#include <queue>\n"
         "#include <GdiPlus.h>\n  #  include <QtCore/QString>\n"},
        {"app/main.cpp", "#include <vector>\n#include <windows.h>\n"},
        {"tools/gen.cpp", "#include <string>\n#include <QDialog>\n"},
    });
    EXPECT_EQ(findings(), (std::vector<std::string>{
                              "app/main.cpp:2: #include <windows.h>: app may not include <windows.h>",
                              "lib/serial_win32.cpp:5: #include <GdiPlus.h>: lib may not include <win32-gui>",
                              "lib/serial_win32.cpp:6: #include <QtCore/QString>: lib may not include <Q*>",
                              "tools/gen.cpp:2: #include <QDialog>: tools/gen.cpp is in no layer",
                          }));
}

TEST_F(LayerCheckTest, AnIncludeThroughAMacroIsRefusedWherever)
{
    // The macro finding comes first: tools/gen.cpp is in no layer, yet it is reported for the
    // macro. The finding quotes the rest of the line, trailing comment included.
    write_all({
        {"app/kit/dialog.cpp", "#include \"app/kit/dialog.h\"\n#include KIT_NATIVE_HEADER\n"},
        {"app/kit/dialog.h", ""},
        {"tools/gen.cpp", "  #  include  HEADER_OF(codec)  // generated\n"},
    });
    EXPECT_EQ(findings(), (std::vector<std::string>{
                              "app/kit/dialog.cpp:2: #include KIT_NATIVE_HEADER: an include through a macro "
                              "cannot be checked",
                              "tools/gen.cpp:1: #include HEADER_OF(codec)  // generated: an include through a "
                              "macro cannot be checked",
                          }));
}

TEST_F(LayerCheckTest, EveryCxxSourceAndHeaderIsRead)
{
    std::vector<std::string> expected;
    // The extensions are in sorted order because the findings come back in path order and the
    // vectors are compared element by element.
    for (const char* extension : {".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp", ".hxx", ".inl", ".ipp"}) {
        const std::string file = std::string("lib/codec") + extension;
        write(file, "#include <QDialog>\n");
        expected.push_back(file + ":1: #include <QDialog>: lib may not include <Q*>");
    }
    EXPECT_EQ(findings(), expected);
}

// The README's own block keeps every toolkit in the rooms that build on it:
// the Qt backend, the Win32 backend, the kit's test driver, the tests, and
// the Windows API in the OS layer.
TEST_F(LayerCheckTest, TheReadmeKeepsEachToolkitInItsRooms)
{
    std::ifstream readme(fs::path(TOVAN_SOURCE_DIR) / "README.md", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(readme)), std::istreambuf_iterator<char>());
    std::string error;
    // parse() drops the rule that SetUp read, so only the README's arrows apply from here on. A
    // README that did not open gives empty text and stops the test here.
    ASSERT_EQ(rule_.parse(text, error), 0) << error;
    struct Case {
        const char* file;
        const char* header;
        bool allowed;
    };
    const Case cases[] = {
        {"station/a.cpp", "QDialog", false},
        {"cli/a.cpp", "QtWidgets/QDialog", false},
        {"transfer/a.hpp", "windows.h", false},
        {"sim/a.cpp", "windows.h", false},
        {"settings/a_win32.cpp", "windows.h", false},
        {"platform/a_win32.cpp", "windows.h", true},
        {"platform/b_win32.cpp", "commctrl.h", false},
        {"platform/c.h", "QString", false},
        {"ui/a.cpp", "QDialog", false},
        {"ui/station/a.cpp", "commdlg.h", false},
        {"ui/kit/a.h", "QDialog", false},
        {"ui/kit/qt/a.cpp", "QDialog", true},
        {"ui/kit/qt/b_win32.cpp", "windows.h", true},
        {"ui/kit/qt/c.cpp", "commctrl.h", false},
        {"ui/kit/win32/a.cpp", "commdlg.h", true},
        {"ui/kit/win32/b.cpp", "QDialog", false},
        {"ui/kit/testing/a_qt.cpp", "QWidget", true},
        {"ui/kit/testing/b_win32.cpp", "gdiplus.h", true},
        {"tests/platform/a.cpp", "gdiplus.h", true},
    };
    for (const Case& c : cases)
        write(c.file, std::string("#include <") + c.header + ">\n");
    const std::vector<std::string> found = findings();
    for (const Case& c : cases) {
        const std::string prefix = std::string(c.file) + ":1: #include <" + c.header + ">: ";
        // Only a "may not include" finding counts as a refusal. A file that fell out of the layers
        // would also give a finding, but one that says nothing about the arrow.
        const bool refused = std::ranges::any_of(found, [&](const std::string& f) {
            return f.starts_with(prefix) && f.find(" may not include ") != std::string::npos;
        });
        EXPECT_EQ(refused, !c.allowed) << c.file << " <" << c.header << ">";
    }
    // Each file holds one include, so there must be exactly one finding per refused case, 12 of
    // the 19. A finding of another kind would raise the total and fail here.
    EXPECT_EQ(found.size(), static_cast<std::size_t>(std::ranges::count(cases, false, &Case::allowed)))
        << testing::PrintToString(found);
}

TEST(LayerRuleTest, ABlockThatCannotBeReadIsAnError)
{
    // In order: no opening, no closing fence, a second word that is not an arrow, a layer with two
    // lines, and a block of blank lines. "lib ->" without targets is legal by itself; its
    // repetition is the error.
    for (const char* text : {"no block at all", "```layers\nlib -> app\n", "```layers\nlib app\n```",
                             "```layers\nlib ->\nlib -> app\n```", "```layers\n\n```"}) {
        LayerRule rule;
        std::string error;
        EXPECT_EQ(rule.parse(text, error), -1) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

}  // namespace
}  // namespace tovan::layers
