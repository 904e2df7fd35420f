// The layer rule over small trees of real files: which arrows pass, which are
// named with their file and line, and the rule's own block.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <utility>

#include "tests/layers/layer_check.h"

namespace tovan::layers {
namespace {

namespace fs = std::filesystem;

constexpr char kRule[] = R"(Some prose.
```layers
app     -> app/kit lib
app/kit -> kit_native
lib     ->
```
)";

class LayerCheckTest : public testing::Test {
protected:
    void SetUp() override
    {
        root_ = fs::temp_directory_path() /
                ("tovan-layers-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        std::string error;
        ASSERT_EQ(rule_.parse(kRule, error), 0) << error;
    }
    void TearDown() override { fs::remove_all(root_); }

    void write(const std::string& path, const std::string& text)
    {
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

TEST(LayerRuleTest, ABlockThatCannotBeReadIsAnError)
{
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
