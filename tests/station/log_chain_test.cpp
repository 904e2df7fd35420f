// The device log's chain read back from real files, JSON lines and CSV:
// every way of tampering with a small chained log is named at its line and
// by its kind, and intact logs (old, chained, and old with a chained tail)
// pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "station/log_chain.h"
#include "station/log_pairing.h"
#include "station/log_reader.h"
#include "tests/support/chained_log.h"

namespace tovan::station {
namespace {

namespace fs = std::filesystem;
using test::ChainedLog;
using test::FixtureRecord;

struct Checked {
    ChainReport report;
    std::vector<OpenStart> unended;
};

class LogChainTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    bool csv() const { return GetParam(); }
    // The file line of record `index` (from 0): a CSV header is line 1.
    std::uint64_t line_of(std::size_t index) const { return index + (csv() ? 2 : 1); }

    // Three devices, each a start record and its end.
    ChainedLog three_devices() const
    {
        ChainedLog log(csv());
        for (std::uint64_t seq = 1; seq <= 6; seq += 2) {
            FixtureRecord start;
            start.outcome = "started";
            start.end.clear();
            start.port = "/dev/ttyUSB" + std::to_string(seq);
            log.add(start);
            FixtureRecord end;
            end.started = seq;
            end.port = start.port;
            log.add(end);
        }
        return log;
    }

    Checked check(const std::string& text, std::optional<Sha256Digest> head = std::nullopt) const
    {
        const fs::path path = dir / (csv() ? "line.csv" : "line.jsonl");
        std::ofstream(path, std::ios::binary) << text;
        ChainCheck chain(head);
        StartPairing pairing;
        LogReader reader;
        Failure failure;
        EXPECT_EQ(reader.read(
                      path.string(),
                      [&](const LogLine& line) {
                          chain.add(line);
                          pairing.add(line);
                      },
                      failure),
                  0);
        return {chain.finish(), pairing.unended()};
    }

    fs::path dir = fs::temp_directory_path() / ("tovan-log-chain-" + std::to_string(::getpid()));
};

struct Tampering {
    const char* name;
    void (*apply)(std::vector<std::string>& records, const ChainedLog& log);
    BreakKind kind;
    std::size_t named;  // the record index named
};

void replace_in(std::string& line, const std::string& from, const std::string& to)
{
    line.replace(line.find(from), from.size(), to);
}

// The prev of a line (its last value: before `"}` in JSON).
void set_prev(std::string& line, const std::string& prev)
{
    line.replace(line.size() - 64 - (line.back() == '}' ? 2 : 0), 64, prev);
}

const Tampering kTamperings[] = {
    {"one byte changed", [](auto& r, auto&) { replace_in(r[2], "ttyUSB3", "ttyUSB8"); }, BreakKind::Changed, 2},
    {"a byte changed so it reads as no record", [](auto& r, auto&) { r[2].pop_back(); }, BreakKind::Changed, 2},
    {"a prev changed", [](auto& r, auto&) { set_prev(r[3], std::string(64, 'a')); }, BreakKind::Changed, 3},
    {"a line deleted", [](auto& r, auto&) { r.erase(r.begin() + 2); }, BreakKind::Removed, 2},
    {"the first line deleted", [](auto& r, auto&) { r.erase(r.begin()); }, BreakKind::Removed, 0},
    {"two lines swapped", [](auto& r, auto&) { std::swap(r[2], r[3]); }, BreakKind::Moved, 2},
    {"a line moved down", [](auto& r, auto&) { std::rotate(r.begin() + 1, r.begin() + 2, r.begin() + 5); },
     BreakKind::Moved, 1},
    {"a copy of an earlier line inserted", [](auto& r, auto&) { r.insert(r.begin() + 3, r[0]); },
     BreakKind::Inserted, 3},
    {"a line of another program inserted", [](auto& r, auto&) { r.insert(r.begin() + 2, "hello"); },
     BreakKind::Inserted, 2},
    {"a record forged with the right prev and seq inserted",
     [](auto& r, auto& log) {
         FixtureRecord forged;
         forged.port = "/dev/ttyUSB9";
         r.insert(r.begin() + 2, log.record_line(forged, 3, test::line_sha256(r[1])));
     },
     BreakKind::Inserted, 2},
};

TEST_P(LogChainTest, EachTamperingIsNamedAtItsLineAndByItsKind)
{
    for (const Tampering& t : kTamperings) {
        SCOPED_TRACE(t.name);
        ChainedLog log = three_devices();
        t.apply(log.records(), log);
        const Checked checked = check(log.text());
        ASSERT_TRUE(checked.report.first_break);
        EXPECT_EQ(checked.report.first_break->kind, t.kind);
        EXPECT_EQ(checked.report.first_break->line, line_of(t.named));
        EXPECT_FALSE(checked.report.intact());
    }
}

TEST_P(LogChainTest, ARemovalNamesTheMissingSeqsAndAMoveWhereItsRecordChains)
{
    ChainedLog removed = three_devices();
    removed.records().erase(removed.records().begin() + 2, removed.records().begin() + 4);
    const ChainBreak gap = *check(removed.text()).report.first_break;
    EXPECT_EQ(gap.seq, 5u);
    EXPECT_EQ(gap.expected_seq, 3u);

    ChainedLog swapped = three_devices();
    std::swap(swapped.records()[2], swapped.records()[3]);
    const ChainBreak moved = *check(swapped.text()).report.first_break;
    EXPECT_EQ(moved.seq, 4u);
    EXPECT_EQ(moved.chains_to, line_of(3));
}

TEST_P(LogChainTest, ATornLineIsNamedAndTheChainGoesOnAcrossIt)
{
    ChainedLog log(csv());
    log.add({});
    log.add({});
    const std::string whole = log.record_line({}, 3, test::line_sha256(log.records().back()));
    log.add_line(whole.substr(0, whole.size() / 2));  // cut by a power cut, closed by the next writer
    log.add({});  // seq 4, chained to the torn line as it stands
    log.add({});
    const ChainReport report = check(log.text()).report;
    EXPECT_FALSE(report.first_break);
    EXPECT_EQ(report.torn, std::vector<std::uint64_t>{line_of(2)});
    EXPECT_FALSE(report.intact());

    // Torn at the very end, with no line end: named too.
    ChainedLog cut = three_devices();
    std::string text = cut.text();
    text.resize(text.size() - 30);
    const ChainReport end = check(text).report;
    EXPECT_FALSE(end.first_break);
    EXPECT_EQ(end.torn, std::vector<std::uint64_t>{line_of(5)});
}

TEST_P(LogChainTest, TheHeadCatchesTheEndCutOffAndTellsWhenRecordsFollowIt)
{
    ChainedLog log = three_devices();
    const auto head = parse_sha256(log.head());
    const ChainReport whole = check(log.text(), head).report;
    EXPECT_EQ(whole.head, HeadPlace::Last);
    EXPECT_TRUE(whole.intact());
    EXPECT_EQ(whole.last_seq, 6u);
    EXPECT_EQ(sha256_hex(whole.last_hash), log.head());

    ChainedLog cut = log;
    cut.records().pop_back();
    const ChainReport truncated = check(cut.text(), head).report;
    EXPECT_EQ(truncated.head, HeadPlace::Missing);
    EXPECT_FALSE(truncated.first_break);  // what is left is whole: only the head tells
    EXPECT_FALSE(truncated.intact());

    ChainedLog changed_last = log;
    replace_in(changed_last.records().back(), "fw.bin", "fx.bin");
    EXPECT_EQ(check(changed_last.text(), head).report.head, HeadPlace::Missing);

    const ChainReport earlier = check(log.text(), parse_sha256(test::line_sha256(log.records()[3]))).report;
    EXPECT_EQ(earlier.head, HeadPlace::Earlier);
    EXPECT_EQ(earlier.head_line, line_of(3));
    EXPECT_FALSE(earlier.intact());
}

TEST_P(LogChainTest, IntactLogsPassOldUnchainedOnesAndAChainedTailAfterOldRecords)
{
    EXPECT_TRUE(check(three_devices().text()).report.intact());

    // Records of an older version: no started, seq or prev.
    ChainedLog old(false);
    for (int i = 0; i < 3; ++i) {
        std::string line = old.record_line({}, 1, test::kZeroHash);
        line.erase(line.find(",\"started\""));
        old.add_line(line + "}");
    }
    if (!csv()) {
        const ChainReport unchained = check(old.text()).report;
        EXPECT_TRUE(unchained.intact());
        EXPECT_FALSE(unchained.chained);
        EXPECT_EQ(unchained.records, 3u);

        // The chain begun by a newer version: from the old log's last line, numbered after it.
        old.add({});
        old.add({});
        const ChainReport tail = check(old.text()).report;
        EXPECT_TRUE(tail.intact());
        EXPECT_TRUE(tail.chained);
        EXPECT_EQ(tail.last_seq, 5u);

        // ... and the chain still catches a change in the old part.
        replace_in(old.records()[2], "fw.bin", "fx.bin");
        ASSERT_TRUE(check(old.text()).report.first_break);
        EXPECT_EQ(check(old.text()).report.first_break->line, 3u);
    } else {
        // A CSV log begun by an older version: its header names no chain.
        const std::string old_csv = "start,end,port,vid,pid,serial,product,image,length,sha256,outcome,exit,"
                                    "refusal_code,message,seconds,version\n"
                                    "2026-12-17T07:12:20.748Z,2026-12-17T07:12:35.785Z,dev1,,,,,fw.bin,1,ab,"
                                    "completed,0,0,,15.000,1.0.0.1\n";
        const ChainReport unchained = check(old_csv).report;
        EXPECT_TRUE(unchained.intact());
        EXPECT_FALSE(unchained.chained);
        EXPECT_EQ(unchained.records, 1u);
    }
}

TEST_P(LogChainTest, AStartWithNoEndIsAnUnknownOutcome)
{
    ChainedLog log = three_devices();
    FixtureRecord start;
    start.outcome = "started";
    start.end.clear();
    start.port = "/dev/ttyUSB7";
    log.add(start);
    const Checked checked = check(log.text());
    EXPECT_TRUE(checked.report.intact());  // a power cut is no tampering
    ASSERT_EQ(checked.unended.size(), 1u);
    EXPECT_EQ(checked.unended[0].seq, 7u);
    EXPECT_EQ(checked.unended[0].line, line_of(6));
    EXPECT_EQ(checked.unended[0].port, "/dev/ttyUSB7");
}

INSTANTIATE_TEST_SUITE_P(JsonAndCsv, LogChainTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Csv" : "Json"; });

}  // namespace
}  // namespace tovan::station
