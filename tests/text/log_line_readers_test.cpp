// The strict readers of a device log's lines: a flat JSON object and a CSV
// row. A line cut short or changed by hand must read as nothing, so that the
// log's readers can name it.
#include <gtest/gtest.h>

#include "text/csv_row.h"
#include "text/flat_json.h"
#include "text/json_line.h"

namespace tovan {
namespace {

TEST(FlatJsonTest, ReadsWhatTheLogWritesExactly)
{
    const std::string line = JsonLine()
                                 .add("port", "COM3")
                                 .add("message", "CRCｴﾗｰ\n\"x\"\\\x1b")
                                 .add("length", std::uint64_t{150000})
                                 .add("seconds", 0.25)
                                 .add("ok", true)
                                 .text();
    FlatJsonObject object;
    ASSERT_EQ(object.parse(line), 0);
    ASSERT_EQ(object.size(), 5u);
    EXPECT_EQ(object.find("message")->value, "CRCｴﾗｰ\n\"x\"\\\x1b");
    EXPECT_EQ(object.find("length")->value, "150000");
    EXPECT_EQ(object.find("length")->kind, JsonKind::Number);
    EXPECT_EQ(object.find("ok")->kind, JsonKind::Boolean);
    EXPECT_EQ(object.find("none"), nullptr);
}

TEST(FlatJsonTest, TakesJsonsOwnFormsAndRefusesEverythingElse)
{
    struct Case {
        const char* line;
        bool reads;
    } cases[] = {
        {R"({})", true},
        {R"( { "a" : 1 , "b" : "x" } )", true},
        {R"({"a":"\u00e9\ud83d\ude00\/"})", true},
        {R"({"a":-0.5e+10,"b":false})", true},
        {R"({"a":1)", false},                       // cut short
        {R"({"a":"x)", false},                      // a string left open
        {R"({"a":1,})", false},                     // a trailing comma
        {R"({"a":1}x)", false},                     // bytes after it
        {R"({"a":{"b":1}})", false},                // nested
        {R"({"a":null})", false},
        {R"({"a":01})", false},                     // a leading zero
        {R"({"a":1.})", false},
        {R"({"a":"\x"})", false},                   // no such escape
        {R"({"a":"\ude00"})", false},               // a lone low surrogate
        {R"({"a":"\ud83d"})", false},               // a lone high surrogate
        {"{\"a\":\"\t\"}", false},                  // a raw control character
        {R"({a:1})", false},
        {"", false},
    };
    FlatJsonObject object;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(object.parse(c.line) == 0, c.reads);
    }
    ASSERT_EQ(object.parse(R"({"a":"\u00e9\ud83d\ude00\/"})"), 0);
    EXPECT_EQ(object[0].value, "\xC3\xA9\xF0\x9F\x98\x80/");
}

TEST(CsvRowTest, SplitsQuotedFieldsAndRefusesBrokenQuotes)
{
    CsvRow row;
    ASSERT_EQ(row.parse(R"(a,"b,""c""",,'=1)"), 0);
    ASSERT_EQ(row.size(), 4u);
    EXPECT_EQ(row[0], "a");
    EXPECT_EQ(row[1], "b,\"c\"");
    EXPECT_EQ(row[2], "");
    EXPECT_EQ(row[3], "'=1");
    for (const char* broken : {R"(a,"b)", R"(a,b"c)", R"("a"b,c)"}) {
        SCOPED_TRACE(broken);
        EXPECT_EQ(row.parse(broken), -1);
    }
}

}  // namespace
}  // namespace tovan
