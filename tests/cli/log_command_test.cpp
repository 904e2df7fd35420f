// tovan-cli log verify and log summary run as a user runs them, on real log
// files: their exit statuses, what they name, their JSON, and the summary's
// page read by a real HTML parser.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/chained_log.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/json_reader.h"

namespace tovan::cli {
namespace {

namespace fs = std::filesystem;
using test::ChainedLog;
using test::ChildProcess;
using test::FixtureRecord;

// exit stays -1 until run() stores the child's status, so a result that was never filled cannot
// pass for success.
struct CliRun {
    int exit = -1;
    std::string out, err;
};

// Each test works in a directory of its own making: SetUp creates it, and TearDown removes it with
// every log, page and stderr file inside.
class LogCommandTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    // Puts the executable's path before the arguments, runs the child to its end and collects both
    // streams. Stdout is read to its end before wait(), so a child with much to print is not left
    // blocked while the test waits for it.
    CliRun run(std::vector<std::string> args) const
    {
        args.insert(args.begin(), TOVAN_CLI_EXE);
        // Successive runs in one test share this file, so its text is copied into the result
        // before run() returns.
        const fs::path err = dir / "stderr";
        ChildProcess child(args, err.string());
        CliRun result;
        for (std::string line; child.read_line(line);)
            result.out += line + "\n";
        result.exit = child.wait();
        result.err = test::file_text(err);
        return result;
    }

    // Two devices: the first refused, the second completed; then a start
    // with no end.
    std::string write_log(const char* name, void (*tamper)(std::vector<std::string>&) = nullptr) const
    {
        // The extension picks the form of the log: a name ending in .csv gives CSV, any other name
        // gives JSON lines.
        ChainedLog log(fs::path(name).extension() == ".csv");
        FixtureRecord start;
        start.outcome = "started";
        start.end.clear();
        log.add(start);
        FixtureRecord refused;
        refused.outcome = "refused";
        refused.message = "CRCｴﾗｰ";
        // started holds the seq of the start record that this end belongs to. The records come out
        // as 1 start, 2 refused (of 1), 3 start, 4 completed (of 3), 5 start on ttyUSB1, which no
        // end names.
        refused.started = 1;
        log.add(refused);
        log.add(start);
        FixtureRecord completed;
        completed.started = 3;
        log.add(completed);
        start.port = "/dev/ttyUSB1";
        log.add(start);
        // Tampering comes after the last add() and edits the finished records in place, so their
        // chain still tells of the order they were written in.
        if (tamper)
            tamper(log.records());
        const fs::path path = dir / name;
        // The stream is a temporary, destroyed at the end of this statement. The file is therefore
        // flushed and closed before a command gets its path.
        std::ofstream(path, std::ios::binary) << log.text();
        return path.string();
    }

    // The process id keeps test programs running at the same time out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("tovan-log-command-" + std::to_string(::getpid()));
};

TEST_F(LogCommandTest, VerifyExitsByWhatItFindsAndNamesIt)
{
    const std::string intact = write_log("intact.jsonl");
    const std::string swapped = write_log("swapped.csv", [](auto& r) { std::swap(r[2], r[3]); });
    std::string text = test::file_text(intact);
    // Without the final newline, rfind finds the one before the last record. Left in place, it
    // would be found itself and the head would be taken over an empty string.
    text.pop_back();
    const std::string head = test::line_sha256(text.substr(text.rfind('\n') + 1));
    struct Case {
        std::vector<std::string> args;
        int exit;
        const char* says;  // on stdout, or on stderr for exits 2 and 9
    } cases[] = {
        {{"log", "verify", intact}, 0, "line 5 (seq 5): /dev/ttyUSB1 started 2026-12-17T07:12:20.748Z: outcome unknown"},
        {{"log", "verify", intact, "--head", head}, 0, "and the log ends in the head"},
        {{"log", "verify", swapped}, 10, "line 4 (seq 4): moved: out of order, where seq 3 belongs; it chains to line 5"},
        {{"log", "verify", intact, "--head", std::string(64, 'e')}, 10, "does not end in the head"},
        {{"log", "verify", (dir / "none.jsonl").string()}, 9, "cannot be read: "},
        {{"log", "verify"}, 2, "no log given"},
        {{"log", "verify", intact, "--head", "12ab"}, 2, "'12ab' is no head"},
        {{"log", "verify", intact, intact}, 2, "log verify takes one log"},
        {{"log", "check", intact}, 2, "unknown log command 'check'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const CliRun r = run(c.args);
        EXPECT_EQ(r.exit, c.exit);
        // Exits 2 and 9 explain themselves on stderr, while 0 and 10 are findings about a log that
        // was read and go to stdout. Both streams are printed when the text is not found.
        EXPECT_NE((c.exit == 2 || c.exit == 9 ? r.err : r.out).find(c.says), std::string::npos) << r.out << r.err;
    }
}

TEST_F(LogCommandTest, VerifyJsonIsOneObjectForMachines)
{
    const CliRun r = run({"log", "verify", "--json", write_log("line.jsonl", [](auto& r) { r.erase(r.begin() + 1); })});
    EXPECT_EQ(r.exit, 10);
    test::Json json;
    ASSERT_TRUE(test::JsonReader::parse(r.out.substr(0, r.out.size() - 1), json)) << r.out;
    // The first newline is also the last character, so the whole answer is a single line.
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1);
    EXPECT_EQ(json["intact"].boolean, false);
    EXPECT_EQ(json["exit"].number, 10);
    EXPECT_EQ(json["break"]["kind"].string, "removed");
    EXPECT_EQ(json["break"]["line"].number, 2);
    EXPECT_EQ(json["break"]["seq"].number, 3);
    // The start whose end was removed, and the last one, have no end.
    ASSERT_EQ(json["outcome_unknown"].items.size(), 2u);
    // Seq 1 lost its end with the erased record, and seq 5 never had one. Seq 3 is not listed,
    // because its end, seq 4, is still there.
    EXPECT_EQ(json["outcome_unknown"].items[0]["seq"].number, 1);
}

TEST_F(LogCommandTest, SummaryPageIsSelfContainedHtmlWhoseBarsCarryTheirFigures)
{
    const std::string log = write_log("line.jsonl");
    const fs::path page = dir / "summary.html";
    // With both options the page goes to the file and the JSON to stdout, so one run serves both
    // halves of the test.
    const CliRun r = run({"log", "summary", log, "--html", page.string(), "--json"});
    ASSERT_EQ(r.exit, 0) << r.err;
    test::Json json;
    ASSERT_TRUE(test::JsonReader::parse(r.out.substr(0, r.out.size() - 1), json)) << r.out;
    EXPECT_EQ(json["total"]["completed"].number, 1);
    EXPECT_EQ(json["total"]["failed"].number, 1);
    EXPECT_EQ(json["total"]["outcome_unknown"].number, 1);

    const std::string html = test::file_text(page);
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("http://"), std::string::npos);
    EXPECT_EQ(html.find("https://"), std::string::npos);
    // The yield is completed devices over those with a verdict: 1 / (1 + 1) = 50.0%. The device
    // with no known outcome is not in the divisor, or the title would show 1 / 3.
    EXPECT_NE(html.find("<title>2026-12-17T07: 50.0% (1 / 2)</title>"), std::string::npos);
    EXPECT_NE(html.find("<title>refused: CRCｴﾗｰ: 1</title>"), std::string::npos);
    EXPECT_NE(html.find("<title>outcome-unknown: 1</title>"), std::string::npos);

    // Python's HTML parser: every element closed in order, and no attribute
    // that fetches anything (src, href, url()).
    const char* check = R"py(
import sys, html.parser
VOID = {"meta", "br", "img", "rect", "line", "link", "input", "hr"}
class Check(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(); self.open = []; self.bars = 0
    def handle_starttag(self, tag, attrs):
        if any(k in ("src", "href") for k, v in attrs): sys.exit("fetches: " + tag)
        if tag == "rect": self.bars += 1
        if tag not in VOID: self.open.append(tag)
    def handle_startendtag(self, tag, attrs):
        if tag == "rect": self.bars += 1
    def handle_endtag(self, tag):
        if not self.open or self.open.pop() != tag: sys.exit("unbalanced: " + tag)
c = Check(); text = open(sys.argv[1], encoding="utf-8").read(); c.feed(text); c.close()
if c.open: sys.exit("unclosed: " + " ".join(c.open))
if "url(" in text: sys.exit("url()")
print(c.bars)
)py";
    // With -c, Python puts the arguments after the script into sys.argv from index 1, so the
    // page's path is sys.argv[1].
    ChildProcess python({"/usr/bin/python3", "-c", check, page.string()}, (dir / "python.err").string());
    std::string bars;
    python.read_line(bars);
    // sys.exit with a string prints it to stderr and ends with status 1, so a failed check shows
    // its reason here.
    EXPECT_EQ(python.wait(), 0) << test::file_text(dir / "python.err");
    EXPECT_EQ(bars, "3");  // one hour's yield, two failures
}

TEST_F(LogCommandTest, SummaryTableCountsEveryLogGiven)
{
    // The same five records are given once as JSON lines and once as CSV, so each figure below is
    // twice that of a single log.
    const CliRun r = run({"log", "summary", write_log("a.jsonl"), write_log("b.csv")});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_NE(r.out.find("by port\n"), std::string::npos) << r.out;
    // Both logs' devices: 2 completed, 2 failed, 0 interrupted, 2 unknown.
    EXPECT_NE(r.out.find("  /dev/ttyUSB0                      2       2            0        0   50.0%"), std::string::npos)
        << r.out;
    // No device of the port has a verdict: no yield.
    EXPECT_NE(r.out.find("  /dev/ttyUSB1                      0       0            0        2       -"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\n  2  refused  CRCｴﾗｰ\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n  2  outcome-unknown\n"), std::string::npos) << r.out;

    // One log that cannot be read fails the whole command, even though the log before it is good.
    const CliRun missing = run({"log", "summary", write_log("a.jsonl"), (dir / "none.csv").string()});
    EXPECT_EQ(missing.exit, 9);
}

}  // namespace
}  // namespace tovan::cli
