// The device log on real files: what a new, an older or a shared log gets,
// and how text from outside the program is written in each form.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "station/device_log.h"
#include "tests/support/control_bytes.h"
#include "tests/support/csv_reader.h"
#include "tests/support/file_bytes.h"
#include "tests/support/json_reader.h"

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
    std::string failure;
    int opened = -1;
    std::thread opening([&] { opened = device_log.open(log.string(), context(), failure); });
    // Time for the open to come to the lock (it waits there; an open that did
    // not wait would have written its header by now).
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string header = csv_header();
    ASSERT_EQ(::write(other, header.data(), header.size()), static_cast<ssize_t>(header.size()));
    ASSERT_EQ(::flock(other, LOCK_UN), 0);
    opening.join();
    ::close(other);
    ASSERT_EQ(opened, 0) << failure;

    ASSERT_EQ(device_log.write(refused_result("COM4", "CRCｴﾗｰ"), {}, failure), 0) << failure;
    const auto rows = test::csv_rows(test::file_text(log));
    ASSERT_EQ(rows.size(), 2U) << test::file_text(log);
    EXPECT_EQ(rows[1][2], "COM4");
}

// A log begun by a version before `unit` and `bytes` keeps its columns: new
// rows fit its header. A new log has the new columns last.
TEST_F(DeviceLogTest, AnOlderCsvLogKeepsItsColumnsAndANewOneHasThemAll)
{
    const std::string old_header = "start,end,port,vid,pid,serial,product,image,length,sha256,outcome,exit,"
                                   "refusal_code,message,seconds,version\n";
    const fs::path old_log = dir / "old.csv", new_log = dir / "new.csv";
    test::write_file(old_log, std::vector<std::uint8_t>(old_header.begin(), old_header.end()));
    for (const fs::path& path : {old_log, new_log}) {
        DeviceLog device_log;
        std::string failure;
        ASSERT_EQ(device_log.open(path.string(), context(), failure), 0) << failure;
        ASSERT_EQ(device_log.write(refused_result("COM4", "CRCｴﾗｰ"), {}, failure), 0) << failure;
    }
    const auto old_rows = test::csv_rows(test::file_text(old_log));
    ASSERT_EQ(old_rows.size(), 2U);
    EXPECT_EQ(old_rows[1].size(), old_rows[0].size());
    EXPECT_EQ(old_rows[1].back(), "9.8.7");

    const auto new_rows = test::csv_rows(test::file_text(new_log));
    ASSERT_EQ(new_rows.size(), 2U);
    const std::vector<std::string> tail(new_rows[0].end() - 2, new_rows[0].end());
    EXPECT_EQ(tail, (std::vector<std::string>{"unit", "bytes"}));
    const std::vector<std::string> values(new_rows[1].end() - 2, new_rows[1].end());
    EXPECT_EQ(values, (std::vector<std::string>{"2", "65792"}));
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
        {"two\nlines", "two\\x0alines"},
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
            std::string failure;
            ASSERT_EQ(device_log.open(path.string(), context(), failure), 0) << failure;
            ASSERT_EQ(device_log.write(refused_result("COM4", c.value), identity, failure), 0) << failure;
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

}  // namespace
}  // namespace tovan::station
