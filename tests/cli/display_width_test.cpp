// Live lines are cut by the columns a character takes on a terminal, so a
// line with wide characters never wraps.
#include "cli/display_width.h"

#include <gtest/gtest.h>

namespace tovan::cli {
namespace {

TEST(DisplayWidthTest, WideCharactersTakeTwoColumnsAndAreNeverCutInHalf)
{
    const struct {
        std::string line;
        unsigned columns;
        std::string fitted;
        unsigned width;  // of the whole line
    } cases[] = {
        {"COM3 completed", 80, "COM3 completed", 14},
        {"COM3 completed", 4, "COM3", 14},
        // Full-width kana and kanji: two columns each.
        {"書き込み完了", 5, "書き", 12},
        {"書き込み完了", 6, "書き込", 12},
        // Half-width katakana: one column each.
        {"ｴﾗｰ", 2, "ｴﾗ", 3},
        {"a\xe2\x80\xa6z", 2, "a\xe2\x80\xa6", 3},
        // A byte that starts no character counts once and is kept whole.
        {"\xff\xfe", 1, "\xff", 2},
        {"", 10, "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fit_columns(c.line, c.columns), c.fitted) << c.line << " in " << c.columns;
        EXPECT_EQ(display_width(c.line), c.width) << c.line;
        EXPECT_LE(display_width(fit_columns(c.line, c.columns)), c.columns) << c.line;
    }
}

}  // namespace
}  // namespace tovan::cli
