// JSON lines: what scripts read must parse and carry the text unchanged.
#include <gtest/gtest.h>

#include "tests/support/json_reader.h"
#include "text/json_line.h"

namespace tovan {
namespace {

TEST(JsonLine, TextsSurviveARoundTrip)
{
    const std::string texts[] = {
        "plain",
        "quote \" and backslash \\",
        "lines\nand\ttabs\r",
        std::string("nul \0 bell \x07 escape \x1b del \x7f", 27),
        "CRCｴﾗｰ ファイル送信完了",  // UTF-8 kept as it is
        "\xF0\x9F\x98\x80",           // four-byte UTF-8
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const std::string line = JsonLine().add("message", text).add("n", 42).text();
        EXPECT_EQ(line.find('\n'), std::string::npos);
        test::Json json;
        ASSERT_TRUE(test::JsonReader::parse(line, json)) << line;
        EXPECT_EQ(json["message"].string, text);
        EXPECT_EQ(json["n"].number, 42);
    }
}

TEST(JsonLine, InvalidUtf8BecomesReplacementCharacters)
{
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},             // a byte that never starts UTF-8
        {"\xE3\x83", "\xEF\xBF\xBD\xEF\xBF\xBD"},       // a sequence cut short
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},       // an overlong "/"
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
    };
    for (const auto& c : cases) {
        test::Json json;
        ASSERT_TRUE(test::JsonReader::parse(JsonLine().add("s", c.in).text(), json));
        EXPECT_EQ(json["s"].string, c.out);
    }
}

}  // namespace
}  // namespace tovan
