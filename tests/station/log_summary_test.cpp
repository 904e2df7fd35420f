// The summary of real log files, a JSON one and a CSV one: the counts per
// image, port and hour, the yield and rate, the failures largest first, and
// a start with no end counted as an unknown outcome.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "station/log_summary.h"
#include "tests/support/chained_log.h"

namespace tovan::station {
namespace {

namespace fs = std::filesystem;
using test::ChainedLog;
using test::FixtureRecord;

// One row of a fixture log. The members point at string literals, so rows can be copied freely.
struct Device {
    const char* port;
    const char* outcome;  // "started" for a start with no end
    const char* message;
    const char* start;
    const char* end;
    const char* sha256;
};

// The digests only need to differ: the summary groups by this string, and the expected image rows
// use it as their key.
constexpr char kImageA[] = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
constexpr char kImageB[] = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";

// Each device written as its start and its end.
void write_log(const fs::path& path, bool csv, std::initializer_list<Device> devices)
{
    ChainedLog log(csv);
    for (const Device& d : devices) {
        FixtureRecord start;
        start.outcome = "started";
        start.port = d.port;
        start.start = d.start;
        // A start carries no end time, whatever the fixture record holds by default.
        start.end.clear();
        start.sha256 = d.sha256;
        log.add(start);
        // Made a std::string because == on two char pointers compares addresses. Stopping here
        // leaves a start that no later record closes.
        if (std::string(d.outcome) == "started")
            continue;
        // Copied from the start so that port, start time and digest agree between the two records.
        FixtureRecord end = start;
        end.outcome = d.outcome;
        end.message = d.message;
        end.end = d.end;
        // The start was just added, so the record count is its 1-based number: 1 for the first
        // device, whose end is record 2, then 3 for the second device.
        end.started = log.records().size();
        log.add(end);
    }
    // The temporary stream closes at the end of this statement, so the whole log is on disk before
    // a test reads it.
    std::ofstream(path, std::ios::binary) << log.text();
}

class LogSummaryTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    // The process id keeps test processes running at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("tovan-log-summary-" + std::to_string(::getpid()));
};

TEST_F(LogSummaryTest, CountsMatchTheRecordsOfEveryLog)
{
    write_log(dir / "a.jsonl", false,
              {{"dev1", "completed", "", "2026-12-17T07:00:00.000Z", "2026-12-17T07:10:00.000Z", kImageA},
               {"dev1", "completed", "", "2026-12-17T07:20:00.000Z", "2026-12-17T07:30:00.000Z", kImageA},
               {"dev1", "refused", "CRCｴﾗｰ", "2026-12-17T07:15:00.000Z", "2026-12-17T07:16:00.000Z", kImageA},
               {"dev2", "refused", "CRCｴﾗｰ", "2026-12-17T08:00:00.000Z", "2026-12-17T08:01:00.000Z", kImageA},
               {"dev2", "no-reply", "応答ｴﾗｰ", "2026-12-17T08:02:00.000Z", "2026-12-17T08:03:00.000Z", kImageA},
               {"dev2", "interrupted", "", "2026-12-17T08:04:00.000Z", "2026-12-17T08:05:00.000Z", kImageA},
               {"dev2", "started", "", "2026-12-17T08:06:00.000Z", "", kImageA}});
    // The port is dev10 because plain string order would put it between dev1 and dev2.
    write_log(dir / "b.csv", true,
              {{"dev10", "completed", "", "2026-12-17T08:10:00.000Z", "2026-12-17T08:40:00.000Z", kImageB}});
    // One builder takes both logs, so the 08 hour mixes dev2 from the first with dev10 from the
    // second.
    SummaryBuilder builder;
    Failure failure;
    ASSERT_EQ(builder.add_log((dir / "a.jsonl").string(), failure), 0);
    ASSERT_EQ(builder.add_log((dir / "b.csv").string(), failure), 0);
    const LogSummary s = builder.finish();

    struct Expected {
        const TallyRow& row;
        const char* key;
        std::uint64_t completed, failed, interrupted, unknown;
        double yield;
    };
    // These must be fatal checks, since the table below indexes the rows as it is built.
    ASSERT_EQ(s.images.size(), 2u);
    ASSERT_EQ(s.ports.size(), 3u);
    ASSERT_EQ(s.hours.size(), 2u);
    // Refused and no-reply both count as failed. Yield is completed over completed plus failed,
    // leaving out interrupted and unknown: image A gives 2 / (2 + 3) = 0.4, though it has seven
    // starts.
    const Expected rows[] = {
        {s.total, "", 3, 3, 1, 1, 0.5},
        {s.images[0], kImageA, 2, 3, 1, 1, 0.4},
        {s.images[1], kImageB, 1, 0, 0, 0, 1.0},
        {s.ports[0], "dev1", 2, 1, 0, 0, 2.0 / 3},
        {s.ports[1], "dev2", 0, 2, 1, 1, 0.0},
        {s.ports[2], "dev10", 1, 0, 0, 0, 1.0},  // in natural order
        {s.hours[0], "2026-12-17T07", 2, 1, 0, 0, 2.0 / 3},
        {s.hours[1], "2026-12-17T08", 1, 2, 1, 1, 1.0 / 3},
    };
    for (const Expected& e : rows) {
        SCOPED_TRACE(e.key);
        // The total row stands for no single image, port or hour, so its key is not compared.
        if (*e.key) {
            EXPECT_EQ(e.row.key, e.key);
        }
        EXPECT_EQ(e.row.completed, e.completed);
        EXPECT_EQ(e.row.failed, e.failed);
        EXPECT_EQ(e.row.interrupted, e.interrupted);
        EXPECT_EQ(e.row.unknown, e.unknown);
        EXPECT_DOUBLE_EQ(e.row.yield(), e.yield);
    }
    // dev1: 2 completed from 07:00 to 07:30.
    EXPECT_DOUBLE_EQ(s.ports[0].per_hour(), 4.0);
    // With nothing completed the rate is zero, even though dev2 was busy for several minutes.
    EXPECT_DOUBLE_EQ(s.ports[1].per_hour(), 0.0);

    // Rows group by outcome and message across ports: the refusals on dev1 and dev2 share one, and
    // no-reply, interrupted and unknown have one each.
    ASSERT_EQ(s.failures.size(), 4u);
    EXPECT_EQ(s.failures[0].outcome, "refused");
    EXPECT_EQ(s.failures[0].message, "CRCｴﾗｰ");
    EXPECT_EQ(s.failures[0].count, 2u);
    for (std::size_t i = 1; i < s.failures.size(); ++i)
        EXPECT_EQ(s.failures[i].count, 1u);
    // Searched for, not indexed, because the order among rows with equal counts is not checked
    // here.
    const auto unknown = std::find_if(s.failures.begin(), s.failures.end(),
                                      [](const FailureRow& f) { return f.outcome == kUnknownOutcome; });
    EXPECT_NE(unknown, s.failures.end());
}

TEST_F(LogSummaryTest, AMissingLogFailsWithTheSystemsCode)
{
    SummaryBuilder builder;
    Failure failure;
    EXPECT_EQ(builder.add_log((dir / "none.jsonl").string(), failure), -1);
    EXPECT_EQ(failure.code, ENOENT);
    // A file that cannot be opened must be told apart from one that opens but holds something
    // else.
    EXPECT_NE(failure.cause, FailureCause::LogNotALog);

    std::ofstream(dir / "other.csv") << "name,phone\nx,1\n";
    EXPECT_EQ(builder.add_log((dir / "other.csv").string(), failure), -1);
    // The same failure object held another cause after the first call, so this value has to come
    // from the second.
    EXPECT_EQ(failure.cause, FailureCause::LogNotALog);
}

}  // namespace
}  // namespace tovan::station
