// The device log on real files: what a new, an older or a shared log gets,
// how each record chains to the line before it, how text from outside the
// program and numbers are written in each form, the files it refuses to
// write to, and a record the disk had no room for.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "station/device_log.h"
#include "tests/station/log_chain_check.h"
#include "tests/support/control_bytes.h"
#include "tests/support/csv_reader.h"
#include "tests/support/decimal_comma_locale.h"
#include "tests/support/file_bytes.h"
#include "tests/support/json_reader.h"
#include "text/json_line.h"

namespace tovan::station {
namespace {

namespace fs = std::filesystem;

class DeviceLogTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    static LogContext context() { return {"fw.bin", {}, "9.8.7"}; }
    static DeviceResult refused_result(const std::string& port, const std::string& message)
    {
        DeviceResult result;
        result.port = port;
        result.outcome.result = DownloadResult::Refused;
        result.outcome.refusal_code = 2;
        result.outcome.bytes_sent = 2 * 65792;
        result.outcome.bytes_accepted = 65792;
        result.unit = 2;
        result.message = message;
        return result;
    }

    fs::path dir = fs::temp_directory_path() / ("tovan-device-log-" + std::to_string(::getpid()));
    fs::path image = dir / "fw.bin";
};

// Two stations starting together on a new CSV log: the second sees the
// first's header, as the length is checked under the file's lock.
TEST_F(DeviceLogTest, ANewCsvLogGetsItsHeaderOnceWithAnotherProgramWritingIt)
{
    const fs::path log = dir / "devices.csv";
    const int other = ::open(log.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);  // the other station, between its length check and its header

    DeviceLog device_log;
    Failure failure;
    int opened = -1;
    std::thread opening([&] { opened = device_log.open(log.string(), image.string(), context(), failure); });
    // Time for the open to come to the lock (it waits there; an open that did
    // not wait would have written its header by now).
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string header = csv_header();
    ASSERT_EQ(::write(other, header.data(), header.size()), static_cast<ssize_t>(header.size()));
    ASSERT_EQ(::flock(other, LOCK_UN), 0);
    opening.join();
    ::close(other);
    ASSERT_EQ(opened, 0) << failure.message;

    ASSERT_EQ(device_log.write(refused_result("COM4", "CRCｴﾗｰ"), {}, failure), 0) << failure.message;
    const auto rows = test::csv_rows(test::file_text(log));
    ASSERT_EQ(rows.size(), 2U) << test::file_text(log);
    EXPECT_EQ(rows[1][2], "COM4");
}

// A log begun by a version before `unit` and `bytes` keeps its columns: new
// rows fit its header, unchained. A new log has the new columns last.
TEST_F(DeviceLogTest, AnOlderCsvLogKeepsItsColumnsAndANewOneHasThemAll)
{
    const std::string old_header = "start,end,port,vid,pid,serial,product,image,length,sha256,outcome,exit,"
                                   "refusal_code,message,seconds,version\n";
    const fs::path old_log = dir / "old.csv", new_log = dir / "new.csv";
    test::write_file(old_log, std::vector<std::uint8_t>(old_header.begin(), old_header.end()));
    for (const fs::path& path : {old_log, new_log}) {
        DeviceLog device_log;
        Failure failure;
        ASSERT_EQ(device_log.open(path.string(), image.string(), context(), failure), 0) << failure.message;
        ASSERT_EQ(device_log.write(refused_result("COM4", "CRCｴﾗｰ"), {}, failure), 0) << failure.message;
    }
    const auto old_rows = test::csv_rows(test::file_text(old_log));
    ASSERT_EQ(old_rows.size(), 2U);
    EXPECT_EQ(old_rows[1].size(), old_rows[0].size());
    EXPECT_EQ(old_rows[1].back(), "9.8.7");


    const auto new_rows = test::csv_rows(test::file_text(new_log));
    ASSERT_EQ(new_rows.size(), 2U);
    const std::vector<std::string> tail(new_rows[0].end() - 5, new_rows[0].end());
    EXPECT_EQ(tail, (std::vector<std::string>{"unit", "bytes", "started", "seq", "prev"}));
    const std::vector<std::string> values(new_rows[1].end() - 5, new_rows[1].end());
    EXPECT_EQ(values, (std::vector<std::string>{"2", "65792", "0", "1", std::string(64, '0')}));
}

// Each record chains to the file's last line as it stands, whatever wrote
// it: nothing yet (64 zeros; a CSV header is no record), an older version
// (no seq: the record's place among the lines), a chained record, or a
// record a crash cut short (its line as closed).
TEST_F(DeviceLogTest, EachRecordChainsToTheLastLineOfTheFile)
{
    const std::string header = csv_header();
    const std::string chained = R"({"start":"2026-01-02T03:04:05.000Z","outcome":"completed","seq":41,"prev":")" +
                                std::string(64, 'a') + "\"}";
    const struct {
        std::string name;
        std::string before;
        std::uint64_t seq;
        std::string prev_line;  // the line the record chains to; empty: none
    } cases[] = {
        {"new.jsonl", "", 1, ""},
        {"new.csv", "", 1, ""},
        {"header.csv", header, 1, ""},
        {"older.jsonl", "{\"start\":\"a\"}\n{\"start\":\"b\"}\n", 3, "{\"start\":\"b\"}"},
        {"chained.jsonl", chained + "\n", 42, chained},
        {"torn.jsonl", chained + "\n{\"start\":\"2026-01", 3, "{\"start\":\"2026-01"},
        {"torn.csv", header + "2026-01-02T03:04:05.000Z,\"dev", 2, "2026-01-02T03:04:05.000Z,\"dev\""},
    };
    for (const auto& c : cases) {
        const fs::path log = dir / c.name;
        if (!c.before.empty())
            test::write_file(log, std::vector<std::uint8_t>(c.before.begin(), c.before.end()));
        const bool csv = log.extension() == ".csv";
        DeviceLog device_log;
        Failure failure;
        ASSERT_EQ(device_log.open(log.string(), image.string(), context(), failure), 0) << failure.message;
        ASSERT_EQ(device_log.write(refused_result("COM4", "x"), {}, failure), 0) << failure.message;
        ASSERT_EQ(device_log.write(refused_result("COM5", "y"), {}, failure), 0) << failure.message;

        // The lines before may break the chain (a log whose first records
        // were cut away): the records written are checked one by one.
        const test::ReadLog read = test::read_log(test::file_text(log), csv);
        ASSERT_GE(read.records.size(), 2U) << c.name;
        const std::size_t at = read.records.size() - 2;
        const auto& first = read.records[at];
        const auto& second = read.records[at + 1];
        EXPECT_EQ(first.at("seq"), std::to_string(c.seq)) << c.name;
        EXPECT_EQ(first.at("prev"), c.prev_line.empty() ? std::string(64, '0') : test::line_sha256(c.prev_line))
            << c.name;
        EXPECT_EQ(second.at("seq"), std::to_string(c.seq + 1)) << c.name;
        EXPECT_EQ(second.at("prev"), test::line_sha256(read.lines[at])) << c.name;
        if (at > 0) {
            EXPECT_EQ(read.lines[at - 1], c.prev_line) << c.name << ": the line chained to, as it stands";
        }
        EXPECT_EQ(read.byte_order_mark, c.name.starts_with("new.csv")) << c.name << ": a mark only on a new CSV log";
    }
}

// Two writers on one log, each with a file of its own (two stations): every
// record chains to the other's last one, read back under the lock, whether
// they take turns or write at once.
TEST_F(DeviceLogTest, TwoWritersOnOneLogMakeOneChain)
{
    constexpr int kEach = 20;
    for (const char* name : {"devices.jsonl", "devices.csv"}) {
        const fs::path log = dir / name;
        DeviceLog first, second;
        Failure failure;
        ASSERT_EQ(first.open(log.string(), image.string(), context(), failure), 0) << failure.message;
        ASSERT_EQ(second.open(log.string(), image.string(), context(), failure), 0) << failure.message;
        for (int i = 0; i < kEach; ++i) {
            ASSERT_EQ(first.write(refused_result("COM4", "a"), {}, failure), 0) << failure.message;
            ASSERT_EQ(second.write(refused_result("COM5", "b"), {}, failure), 0) << failure.message;
        }
        const auto write_all = [&](DeviceLog& writer, const char* port) {
            Failure why;
            for (int i = 0; i < kEach; ++i)
                EXPECT_EQ(writer.write(refused_result(port, "c"), {}, why), 0) << why.message;
        };
        std::thread one([&] { write_all(first, "COM6"); });
        std::thread other([&] { write_all(second, "COM7"); });
        one.join();
        other.join();

        const test::ReadLog read = test::read_log(test::file_text(log), log.extension() == ".csv");
        EXPECT_EQ(read.faults, "") << name;
        ASSERT_EQ(read.records.size(), 4U * kEach) << name;
        EXPECT_EQ(read.records.back().at("seq"), std::to_string(4 * kEach)) << name;
        LogHead head;
        ASSERT_EQ(first.head(head), 0);
        EXPECT_EQ(head.seq, 4U * kEach);
        EXPECT_EQ(head.sha256, test::line_sha256(read.lines.back()));
    }
}

// A started record and the end that names it; the head after each record is
// that record's number and the SHA-256 of its line.
TEST_F(DeviceLogTest, AnEndNamesItsStartedRecordAndEachRecordGivesTheHead)
{
    for (const char* name : {"devices.jsonl", "devices.csv"}) {
        const fs::path log = dir / name;
        DeviceLog device_log;
        Failure failure;
        ASSERT_EQ(device_log.open(log.string(), image.string(), context(), failure), 0) << failure.message;
        DeviceResult result = refused_result("COM4", "CRCｴﾗｰ");
        LogHead started, ended;
        ASSERT_EQ(device_log.start(result, {}, started, failure), 0) << failure.message;
        result.start_record = started.seq;
        ASSERT_EQ(device_log.write(result, {}, failure, &ended), 0) << failure.message;

        const test::ReadLog read = test::read_log(test::file_text(log), log.extension() == ".csv");
        EXPECT_EQ(read.faults, "") << name;
        ASSERT_EQ(read.records.size(), 2U) << name;
        const std::map<std::string, std::string> start = read.records[0], end = read.records[1];
        EXPECT_EQ(start.at("outcome"), "started");
        EXPECT_EQ(start.at("end"), "");
        EXPECT_EQ(start.at("exit"), "0");
        EXPECT_EQ(start.at("bytes"), "0");
        EXPECT_EQ(start.at("message"), "");
        EXPECT_EQ(start.at("port"), "COM4");
        EXPECT_EQ(end.at("outcome"), "refused");
        EXPECT_EQ(end.at("started"), start.at("seq"));
        EXPECT_EQ(started.seq, 1U);
        EXPECT_EQ(started.sha256, test::line_sha256(read.lines[0]));
        EXPECT_EQ(ended.seq, 2U);
        EXPECT_EQ(ended.sha256, test::line_sha256(read.lines[1]));
    }
}

// A new CSV log as a spreadsheet opens it: UTF-8 by its byte-order mark
// (Python's csv with utf-8-sig stands for one), one row per record, and a
// device's message of several lines one line in its cell.
TEST_F(DeviceLogTest, ACsvLogReadsAsUtf8WithOneRowPerRecord)
{
    const fs::path log = dir / "line 3.csv";
    DeviceLog device_log;
    Failure failure;
    ASSERT_EQ(device_log.open(log.string(), image.string(), context(), failure), 0) << failure.message;
    for (const char* message : {"ファイル送信完了\nファイルの送信は完了しました。", "a\r\nb", "CRCｴﾗｰ"})
        ASSERT_EQ(device_log.write(refused_result("COM4", message), {}, failure), 0) << failure.message;
    const std::string text = test::file_text(log);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << text;

    const std::string read = log.string() + ".read";
    const std::string command =
        "python3 -c 'import csv, sys\n"
        "rows = list(csv.reader(open(sys.argv[1], newline=\"\", encoding=\"utf-8-sig\")))\n"
        "message = rows[0].index(\"message\")\n"
        "print(rows[0][0], len(rows[0]))\n"
        "for row in rows[1:]: print(len(row), row[message])' '" + log.string() + "' > '" + read + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string columns = std::to_string(csv_columns().size());
    EXPECT_EQ(test::file_text(read), "start " + columns + "\n" + columns + " ファイル送信完了 ファイルの送信は完了しました。\n" +
                                         columns + " a b\n" + columns + " CRCｴﾗｰ\n");
}

// Text from USB descriptors and the device: in CSV escaped as on a terminal
// and never a formula; in JSON the exact value.
TEST_F(DeviceLogTest, OutsideTextIsEscapedInCsvAndExactInJson)
{
    const struct {
        std::string value;
        std::string cell;  // as a spreadsheet reads the CSV field
    } cases[] = {
        {"\x1b[31mRED\x1b[0m", "\\x1b[31mRED\\x1b[0m"},
        {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
        {"over\rwrite", "over\\x0dwrite"},
        {"two\nlines", "two lines"},
        {"crlf\r\nend", "crlf end"},
        {"bad \xff\xc3 bytes", "bad \\xff\\xc3 bytes"},
        {"c1 \xc2\x9b", "c1 \\xc2\\x9b"},
        {"=HYPERLINK(\"http://x\",\"y\")", "'=HYPERLINK(\"http://x\",\"y\")"},
        {"+1", "'+1"},
        {"-2+3", "'-2+3"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\t=1", "'\\x09=1"},
        {"\r=1", "'\\x0d=1"},
        {"シリアル 東京", "シリアル 東京"},
        {"a=b", "a=b"},
    };
    for (const auto& c : cases) {
        const fs::path csv = dir / "devices.csv", json = dir / "devices.jsonl";
        fs::remove(csv);
        fs::remove(json);
        PortInfo identity;
        identity.vendor_id = "0403";
        identity.product_id = "6001";
        identity.serial = c.value;
        identity.product = c.value;
        for (const fs::path& path : {csv, json}) {
            DeviceLog device_log;
            Failure failure;
            ASSERT_EQ(device_log.open(path.string(), image.string(), context(), failure), 0) << failure.message;
            ASSERT_EQ(device_log.write(refused_result("COM4", c.value), identity, failure), 0) << failure.message;
        }
        const std::string csv_text = test::file_text(csv);
        const auto rows = test::csv_rows(csv_text);
        ASSERT_EQ(rows.size(), 2U) << csv_text;
        ASSERT_EQ(rows[1].size(), rows[0].size()) << csv_text;
        for (std::size_t k = 0; k < rows[0].size(); ++k) {
            if (rows[0][k] == "serial" || rows[0][k] == "product" || rows[0][k] == "message") {
                EXPECT_EQ(rows[1][k], c.cell) << rows[0][k];
            }
        }
        EXPECT_EQ(test::control_bytes(csv_text), "") << csv_text;

        const std::string json_text = test::file_text(json);
        test::Json record;
        ASSERT_TRUE(test::JsonReader::parse(json_text.substr(0, json_text.find('\n')), record)) << json_text;
        if (c.value.find('\xff') == std::string::npos) {  // invalid bytes cannot be JSON; they become U+FFFD
            EXPECT_EQ(record["serial"].string, c.value);
            EXPECT_EQ(record["product"].string, c.value);
            EXPECT_EQ(record["message"].string, c.value);
        }
    }
}

// Under a locale that writes a decimal comma (as the station window runs,
// QApplication having set the environment's), every number keeps its '.':
// JSON that parses, a CSV field that stays one field.
TEST_F(DeviceLogTest, NumbersKeepTheirPointUnderADecimalCommaLocale)
{
    const test::DecimalComma comma;
    ASSERT_TRUE(comma.made()) << "localedef could not make de_DE.UTF-8";
    DeviceResult result = refused_result("COM4", "CRCｴﾗｰ");
    result.seconds = 12.3456;
    const LogRecord record = make_record(result, {}, context());
    EXPECT_NE(json_record(record).find(R"("seconds":12.345600,)"), std::string::npos) << json_record(record);
    const std::string row = csv_record(record);
    EXPECT_NE(row.find(",12.346,"), std::string::npos) << row;
    EXPECT_EQ(JsonLine().add("rate", 0.5).text(), R"({"rate":0.500000})");

    const fs::path log = dir / "devices.jsonl";
    DeviceLog device_log;
    Failure failure;
    ASSERT_EQ(device_log.open(log.string(), image.string(), context(), failure), 0) << failure.message;
    ASSERT_EQ(device_log.write(result, {}, failure), 0) << failure.message;
    test::Json parsed;
    const std::string text = test::file_text(log);
    ASSERT_TRUE(test::JsonReader::parse(text.substr(0, text.find('\n')), parsed)) << text;
    EXPECT_EQ(parsed["seconds"].number, 12.3456);
}

// A file that records would harm is refused and left byte for byte: the
// image by any of its names, or a file of another program. An empty file, an
// older log, and a log whose only record a crash cut short are logs.
TEST_F(DeviceLogTest, AFileThatIsNotALogIsRefusedAndLeftAsItWas)
{
    const std::string firmware = "\x7f\x45LF\x01\x02\n,{\"start\":\x00\xff rest of the image";
    test::write_file(image, std::vector<std::uint8_t>(firmware.begin(), firmware.end()));
    fs::create_symlink(image, dir / "link.jsonl");
    fs::create_hard_link(image, dir / "hard.csv");
    const struct {
        std::string name;
        std::string content;  // written first unless the name is the image's
        FailureCause refusal;
    } cases[] = {
        {"fw.bin", {}, FailureCause::LogIsImage},
        {"link.jsonl", {}, FailureCause::LogIsImage},
        {"hard.csv", {}, FailureCause::LogIsImage},
        {"other.jsonl", "{\"name\":\"x\"}\n", FailureCause::LogNotALog},
        {"pretty.jsonl", "{\n  \"start\": 1\n}\n", FailureCause::LogNotALog},
        {"blank.jsonl", "\n", FailureCause::LogNotALog},
        {"copy.jsonl", firmware, FailureCause::LogNotALog},
        {"sheet.csv", "name,count\nx,1\n", FailureCause::LogNotALog},
        {"copy.csv", firmware, FailureCause::LogNotALog},
        {"torn.csv", "start,end,po", FailureCause::LogNotALog},
        {"cut.jsonl", "{\"st", FailureCause::LogNotALog},  // cut before its first key: no record is known
        {"empty.jsonl", "", FailureCause::Other},
        {"empty.csv", "", FailureCause::Other},
        {"older.csv", "start,end,port,outcome\n", FailureCause::Other},
        {"torn.jsonl", "{\"start\":\"2024-05", FailureCause::Other},
    };
    for (const auto& c : cases) {
        const fs::path log = dir / c.name;
        if (c.refusal != FailureCause::LogIsImage)
            test::write_file(log, std::vector<std::uint8_t>(c.content.begin(), c.content.end()));
        const std::string before = test::file_text(log);
        DeviceLog device_log;
        Failure failure;
        const int opened = device_log.open(log.string(), image.string(), context(), failure);
        EXPECT_EQ(failure.cause, c.refusal) << c.name;
        if (c.refusal == FailureCause::Other) {
            EXPECT_EQ(opened, 0) << c.name << ": " << failure.message;
            EXPECT_EQ(device_log.write(refused_result("COM4", "x"), {}, failure), 0) << c.name;
            EXPECT_EQ(test::file_text(log).rfind(before, 0), 0U) << c.name;
            continue;
        }
        EXPECT_EQ(opened, -1) << c.name;
        EXPECT_EQ(failure.code, 0) << c.name;
        EXPECT_NE(failure.message.find("the log " + log.string() + (c.refusal == FailureCause::LogIsImage ? " is the image" : " holds")),
                  std::string::npos)
            << failure.message;
        EXPECT_NE(failure.message.find("choose another log file"), std::string::npos) << failure.message;
        EXPECT_EQ(test::file_text(log), before) << c.name;
    }
    EXPECT_EQ(test::file_text(image), firmware);
}

// A record that found no room (here the file size limit, EFBIG, as ENOSPC on
// a full disk) is cut off again: the log stays whole, and once there is room
// the next station's records follow on lines of their own.
TEST_F(DeviceLogTest, ARecordWithNoRoomLeavesNothingOfItselfInTheLog)
{
    for (const char* name : {"devices.jsonl", "devices.csv"}) {
        const fs::path log = dir / name;
        {
            DeviceLog device_log;
            Failure failure;
            ASSERT_EQ(device_log.open(log.string(), image.string(), context(), failure), 0) << failure.message;
            ASSERT_EQ(device_log.write(refused_result("COM4", "first"), {}, failure), 0) << failure.message;
            const std::string before = test::file_text(log);

            // Room for half a record: the write is cut short, then fails.
            rlimit saved{};
            ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
            rlimit limited = saved;
            limited.rlim_cur = before.size() + 100;
            const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
            const int wrote = device_log.write(refused_result("COM5", "second"), {}, failure);
            ::setrlimit(RLIMIT_FSIZE, &saved);
            ::signal(SIGXFSZ, old_handler);
            EXPECT_EQ(wrote, -1) << name;
            EXPECT_EQ(failure.code, EFBIG) << name;
            EXPECT_NE(failure.message.find("could not be written to the log"), std::string::npos) << failure.message;
            EXPECT_EQ(test::file_text(log), before) << name;
        }
        DeviceLog restarted;
        Failure failure;
        ASSERT_EQ(restarted.open(log.string(), image.string(), context(), failure), 0) << failure.message;
        ASSERT_EQ(restarted.write(refused_result("COM6", "third"), {}, failure), 0) << failure.message;
        const std::string text = test::file_text(log);
        if (fs::path(name).extension() == ".csv") {
            const auto rows = test::csv_rows(text);
            ASSERT_EQ(rows.size(), 3U) << text;
            EXPECT_EQ(rows[1].size(), rows[0].size());
            EXPECT_EQ(rows[2].size(), rows[0].size());
            EXPECT_EQ(rows[2][2], "COM6");
        } else {
            std::size_t lines = 0;
            for (std::size_t from = 0, nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1, ++lines) {
                test::Json record;
                EXPECT_TRUE(test::JsonReader::parse(text.substr(from, nl - from), record)) << text;
            }
            EXPECT_EQ(lines, 2U) << text;
        }
    }
}

}  // namespace
}  // namespace tovan::station
