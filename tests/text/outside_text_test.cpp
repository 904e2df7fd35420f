// The one escaping of text from outside the program, byte by byte.
#include <gtest/gtest.h>

#include "text/outside_text.h"

namespace tovan {
namespace {

TEST(OutsideText, EscapesEveryByteThatIsNoPrintableCharacter)
{
    const struct {
        std::string text, shown;
    } cases[] = {
        {"ttyUSB0 /dev/シリアル C:\\fw\\image.bin", "ttyUSB0 /dev/シリアル C:\\fw\\image.bin"},  // unchanged
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x1b[31m\x07\r\t\x7f", "\\x1b[31m\\x07\\x0d\\x09\\x7f"},
        {"\xc2\x9b" "2J \xc2\xa0", "\\xc2\\x9b2J \xc2\xa0"},             // C1 control; a no-break space passes
        {"\xff\xfe", "\\xff\\xfe"},                                      // bytes no UTF-8 has
        {"\xe3\x82", "\\xe3\\x82"},                                      // a character cut short
        {"\xc0\xaf \xe0\x80\xaf", "\\xc0\\xaf \\xe0\\x80\\xaf"},         // overlong forms
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},                             // a surrogate
        {"\xf4\x90\x80\x80 \xf0\x9f\x98\x80", "\\xf4\\x90\\x80\\x80 \xf0\x9f\x98\x80"},  // beyond U+10FFFF; an emoji
    };
    for (const auto& c : cases)
        EXPECT_EQ(outside_text(c.text), c.shown) << c.shown;
}

TEST(OutsideText, KeepsLineEndsOnlyWhenAsked)
{
    EXPECT_EQ(outside_text("one\ntwo\r\n"), "one\\x0atwo\\x0d\\x0a");
    EXPECT_EQ(outside_text("one\ntwo\r\n", LineEnds::Keep), "one\ntwo\\x0d\n");
}

TEST(OneLine, MakesEachLineBreakOneSpace)
{
    EXPECT_EQ(one_line("応答ｴﾗｰ\n電源を確認\r\n下さい"), "応答ｴﾗｰ 電源を確認 下さい");
    EXPECT_EQ(one_line("a\rb\n\n"), "a\rb  ");  // a bare CR is no line break
}

}  // namespace
}  // namespace tovan
