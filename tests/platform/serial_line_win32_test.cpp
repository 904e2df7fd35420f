// The Windows serial line on real COM ports: two ports joined as a null-modem
// cable, so the test plays both ends of the line.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <windows.h>

#include "platform/line_stop.h"
#include "platform/port_name.h"
#include "res/texts.h"
#include "tests/support/all_byte_values.h"
#include "tests/support/test_env.h"
#include "transfer/error_text.h"
#include "transfer/port_setup.h"

namespace tovan {
namespace {

using test::all_byte_values;

// Bytes waiting, unread, in the input queues of the serial ports this process
// holds open. The lines do not show their handles, so every handle value is
// asked; only a serial port's answers.
DWORD bytes_waiting_on_ports()
{
    DWORD total = 0;
    for (std::uintptr_t value = 4; value < 0x4000; value += 4) {
        const HANDLE handle = reinterpret_cast<HANDLE>(value);
        DWORD errors = 0;
        COMSTAT status{};
        if (::GetFileType(handle) == FILE_TYPE_CHAR && ::ClearCommError(handle, &errors, &status))
            total += status.cbInQue;
    }
    return total;
}

// Waits until at least `count` bytes wait on the ports; false after a guard
// against a hang, never a speed requirement.
bool bytes_arrived(DWORD count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (bytes_waiting_on_ports() < count) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        ::Sleep(10);
    }
    return true;
}

// Reads until `count` bytes came or a read times out empty.
std::vector<std::uint8_t> read_all(SerialLine& line, std::size_t count)
{
    std::vector<std::uint8_t> got;
    std::vector<std::uint8_t> buf(count);
    while (got.size() < count) {
        std::size_t n = 0;
        if (line.read(buf.data(), count - got.size(), n) != 0 || n == 0)
            break;
        got.insert(got.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return got;
}

// Reads that end half a second after the last byte, or after half a second
// with none: the port setup's multiplier would hold a large empty read for
// minutes.
void read_briefly(SerialLine& line)
{
    Timeouts t = port_timeouts();
    t.read_total_multiplier = 0;
    t.read_total_constant = 500;
    ASSERT_EQ(line.set_timeouts(t), 0);
}

// Reads what a write left on its way to `line` until the line is quiet, so
// the next test starts with an empty cable.
void empty_the_cable(SerialLine& line)
{
    read_briefly(line);
    std::vector<std::uint8_t> buf(1 << 16);
    std::size_t n = 0;
    while (line.read(buf.data(), buf.size(), n) == 0 && n != 0) {
    }
}

// The port's line settings as a handle of its own reads them, as another
// program sees them (Wine lets it open a port that is open).
bool read_state(const std::string& port, DCB& dcb)
{
    const HANDLE handle = ::CreateFileA(device_path_for(port).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    dcb = DCB{};
    dcb.DCBlength = sizeof dcb;
    const bool read = ::GetCommState(handle, &dcb);
    ::CloseHandle(handle);
    return read;
}

// Sets or clears, through a handle of its own, the fields that change bytes
// on their way, as another program may leave a port: the driver keeps them
// from one open to the next.
bool set_byte_changing_fields(const std::string& port, bool on)
{
    const HANDLE handle = ::CreateFileA(device_path_for(port).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    bool done = ::GetCommState(handle, &dcb);
    const DWORD flag = on ? 1 : 0;
    dcb.fOutX = dcb.fInX = dcb.fNull = dcb.fErrorChar = dcb.fAbortOnError = dcb.fDsrSensitivity = flag;
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    dcb.ErrorChar = '?';
    if (on)
        dcb.BaudRate = CBR_9600;
    done = done && ::SetCommState(handle, &dcb);
    ::CloseHandle(handle);
    return done;
}

const struct {
    const char* name;
    DWORD (*get)(const DCB&);
} kByteChangingFields[] = {
    {"fOutX", [](const DCB& d) -> DWORD { return d.fOutX; }},
    {"fInX", [](const DCB& d) -> DWORD { return d.fInX; }},
    {"fNull", [](const DCB& d) -> DWORD { return d.fNull; }},
    {"fErrorChar", [](const DCB& d) -> DWORD { return d.fErrorChar; }},
    {"fAbortOnError", [](const DCB& d) -> DWORD { return d.fAbortOnError; }},
    {"fDsrSensitivity", [](const DCB& d) -> DWORD { return d.fDsrSensitivity; }},
};

// Both ends of the cable open and configured, each port having been left by
// another program with every field that changes bytes on: the lines must
// carry every byte all the same.
class NullModemLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        ports = test::null_modem();
        ASSERT_FALSE(ports.a.empty()) << "TOVAN_TEST_NULL_MODEM is not set";
        Failure failure;
        for (auto [line, name] : {std::pair{&a, ports.a}, std::pair{&b, ports.b}}) {
            ASSERT_TRUE(set_byte_changing_fields(name, true)) << name << ": " << ::GetLastError();
            ASSERT_EQ(open_port(*line, device_path_for(name), failure), 0) << name << ": " << failure.message;
            ASSERT_EQ(configure_port(*line, failure), 0) << name << ": " << failure.message;
        }
    }
    void TearDown() override
    {
        a.close();
        b.close();
        for (const std::string& name : {ports.a, ports.b})
            EXPECT_TRUE(set_byte_changing_fields(name, false)) << name;
    }
    test::NullModem ports;
    SerialLine a, b;
};

TEST_F(NullModemLines, SettingsReadBackAndAllByteValuesPassBothWays)
{
    LineSettings s;
    ASSERT_EQ(a.get_settings(s), 0);
    EXPECT_EQ(s.baud_rate, 115200U);
    EXPECT_EQ(s.byte_size, 8);
    EXPECT_EQ(s.parity, 0);
    EXPECT_EQ(s.stop_bits, 0);
    EXPECT_TRUE(s.binary);
    EXPECT_FALSE(s.out_cts_flow);
    EXPECT_FALSE(s.out_dsr_flow);
    EXPECT_EQ(s.dtr_control, 1);
    EXPECT_EQ(s.rts_control, 1);

    const auto bytes = all_byte_values();
    ASSERT_EQ(a.write(bytes.data(), bytes.size()), 0);
    EXPECT_EQ(a.drain(), 0) << a.last_error();
    EXPECT_EQ(read_all(b, 256), bytes);
    ASSERT_EQ(b.write(bytes.data(), bytes.size()), 0);
    EXPECT_EQ(read_all(a, 256), bytes);
}

TEST_F(NullModemLines, FieldsThatChangeBytesAreOffWhileOpenAndBackAfterClose)
{
    a.close();
    DCB left{};
    ASSERT_TRUE(read_state(ports.a, left));
    // Wine keeps what the pseudo-terminal itself holds (XON/XOFF both ways),
    // Windows' drivers all six.
    ASSERT_TRUE(left.fOutX && left.fInX) << "the port did not keep XON/XOFF";
    Failure failure;
    ASSERT_EQ(open_port(a, ports.a, failure), 0) << failure.message;
    ASSERT_EQ(configure_port(a, failure), 0) << failure.message;
    DCB open{};
    ASSERT_TRUE(read_state(ports.a, open));
    a.close();
    DCB closed{};
    ASSERT_TRUE(read_state(ports.a, closed));
    for (const auto& field : kByteChangingFields) {
        EXPECT_EQ(field.get(open), 0U) << field.name << " while open";
        EXPECT_EQ(field.get(closed), field.get(left)) << field.name << " after close";
    }
    EXPECT_EQ(closed.BaudRate, left.BaudRate);
}

TEST_F(NullModemLines, ReadTimeOutsEndReadsWithoutFailing)
{
    std::uint8_t frame[8] = {};
    std::size_t got = 99;
    EXPECT_EQ(a.read(frame, 8, got), 0);  // silence: success with nothing
    EXPECT_EQ(got, 0U);
    ASSERT_EQ(b.write(reinterpret_cast<const std::uint8_t*>("R\x03\x00"), 3), 0);
    EXPECT_EQ(a.read(frame, 8, got), 0);  // three bytes, then quiet
    EXPECT_EQ(got, 3U);
    EXPECT_EQ(frame[0], 'R');
}

TEST_F(NullModemLines, PurgeDiscardsBytesThatWaited)
{
    ASSERT_EQ(b.write(reinterpret_cast<const std::uint8_t*>("stale"), 5), 0);
    ASSERT_TRUE(bytes_arrived(5)) << "the bytes never reached the other port";
    a.purge();
    std::uint8_t buf[8];
    std::size_t got = 0;
    EXPECT_EQ(a.read(buf, 8, got), 0);
    EXPECT_EQ(got, 0U);
}

TEST_F(NullModemLines, WriteCutShortByItsTimeOutFails)
{
    // Nobody reads the other end: once the queues are full, the write time-out
    // ends the write with bytes left over, which is a failure.
    Timeouts t = port_timeouts();
    t.write_total_multiplier = 0;
    t.write_total_constant = 300;
    ASSERT_EQ(a.set_timeouts(t), 0);
    const std::vector<std::uint8_t> block(4 << 20, 0x55);
    EXPECT_EQ(a.write(block.data(), block.size()), -1);
    EXPECT_EQ(a.last_error(), ERROR_TIMEOUT);
}

TEST_F(NullModemLines, StalledWriteFailsAtTheStallLimitNotTheRecordsTimeOut)
{
    // Nobody reads the other end and the record's write time-out is the long
    // one of the port setup: once the queues are full no piece goes out, and
    // the write gives up after the stall limit.
    a.set_write_stall_limit(std::chrono::milliseconds(500));
    const std::vector<std::uint8_t> block(4 << 20, 0x55);
    EXPECT_EQ(a.write(block.data(), block.size()), -1);
    EXPECT_EQ(a.last_error(), ERROR_TIMEOUT);
    EXPECT_FALSE(a.stopped());
    empty_the_cable(b);
}

TEST_F(NullModemLines, SlowReaderGetsEveryByteWithinTheStallLimit)
{
    // The far end takes 2 KiB at a time with pauses: the write makes progress
    // slowly, never stalls, and every byte arrives in order.
    a.set_write_stall_limit(std::chrono::seconds(2));
    read_briefly(b);
    std::vector<std::uint8_t> sent(256 * 1024);
    for (std::size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    std::vector<std::uint8_t> got;
    std::thread reader([&] {
        std::uint8_t buf[2048];
        int quiet = 0;
        while (got.size() < sent.size() && quiet < 5) {
            std::size_t n = 0;
            if (b.read(buf, sizeof buf, n) != 0)
                return;
            quiet = n == 0 ? quiet + 1 : 0;
            got.insert(got.end(), buf, buf + n);
            ::Sleep(20);
        }
    });
    EXPECT_EQ(a.write(sent.data(), sent.size()), 0) << a.last_error();
    EXPECT_EQ(a.drain(), 0) << a.last_error();
    reader.join();
    EXPECT_EQ(got.size(), sent.size());
    EXPECT_TRUE(got == sent);
}

TEST_F(NullModemLines, LinesStopCutsCallsWhoseBytesDoNotMoveWithinTheGrace)
{
    // A read with nothing to come and a record that lets it wait ten minutes,
    // and a write the far end never reads: each ends as stopped once the
    // lines have stopped and the stop's grace has passed.
    Timeouts t = port_timeouts();
    t.read_interval = 0;
    t.read_total_multiplier = 0;
    t.read_total_constant = 600000;
    ASSERT_EQ(a.set_timeouts(t), 0);
    const auto stop_soon = [] {
        return std::thread([] {
            ::Sleep(300);
            stop_serial_lines();
        });
    };
    std::thread stopper = stop_soon();
    std::uint8_t frame[8];
    std::size_t got = 0;
    EXPECT_EQ(a.read(frame, sizeof frame, got), -1);
    EXPECT_TRUE(a.stopped());
    EXPECT_EQ(a.last_error(), ERROR_OPERATION_ABORTED);
    stopper.join();
    // While the lines stay stopped, so does a call begun then.
    const std::vector<std::uint8_t> block(4 << 20, 0x55);
    EXPECT_EQ(a.write(block.data(), block.size()), -1);
    EXPECT_TRUE(a.stopped());
    resume_serial_lines();
    empty_the_cable(b);

    stopper = stop_soon();
    EXPECT_EQ(a.write(block.data(), block.size()), -1);
    EXPECT_TRUE(a.stopped());
    EXPECT_EQ(a.last_error(), ERROR_OPERATION_ABORTED);
    stopper.join();
    resume_serial_lines();
    empty_the_cable(b);

    // Resumed, the line carries bytes again.
    const auto bytes = all_byte_values();
    ASSERT_EQ(a.write(bytes.data(), bytes.size()), 0) << a.last_error();
    EXPECT_EQ(read_all(b, 256), bytes);
}

TEST_F(NullModemLines, AUnitOnTheWireWhenTheLinesStopGoesOutWholeAndItsReplyIsRead)
{
    // A block's worth of bytes to a far end that takes 2 KiB at a time with
    // pauses, the lines stopped once 8 KiB have arrived: the write goes on
    // while its bytes move, every byte arrives in order, and the reply the
    // far end sends then is read, as the stop is taken between units.
    read_briefly(b);
    std::vector<std::uint8_t> sent(65792);
    for (std::size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<std::uint8_t>(i * 13 + i / 257);
    const std::vector<std::uint8_t> reply = {0x06, 1, 2, 3, 4, 5, 6, 7};
    std::vector<std::uint8_t> got;
    std::thread device([&] {
        std::uint8_t buf[2048];
        for (int quiet = 0; got.size() < sent.size() && quiet < 5;) {
            std::size_t n = 0;
            if (b.read(buf, sizeof buf, n) != 0)
                return;
            quiet = n == 0 ? quiet + 1 : 0;
            const bool stop_now = got.size() < 8192 && got.size() + n >= 8192;
            got.insert(got.end(), buf, buf + n);
            if (stop_now)
                stop_serial_lines();
            ::Sleep(20);
        }
        EXPECT_EQ(b.write(reply.data(), reply.size()), 0) << b.last_error();
    });
    EXPECT_EQ(a.write(sent.data(), sent.size()), 0) << a.last_error();
    EXPECT_EQ(a.drain(), 0) << a.last_error();
    const std::vector<std::uint8_t> answer = read_all(a, reply.size());
    device.join();
    resume_serial_lines();
    EXPECT_EQ(got.size(), sent.size());
    EXPECT_TRUE(got == sent);
    EXPECT_EQ(answer, reply);
}

TEST_F(NullModemLines, PortHeldByAnotherProgramDoesNotOpen)
{
    // Exclusive use is the serial driver's: Wine does not enforce it.
    if (test::under_wine())
        GTEST_SKIP() << "Wine shares serial ports; exclusive use needs real Windows";
    SerialLine second;
    Failure failure;
    EXPECT_EQ(open_port(second, ports.a, failure), -1);
    EXPECT_EQ(failure.code, ERROR_ACCESS_DENIED);
    EXPECT_EQ(failure.message, format_error(text::kOpenInvalidHandle, failure.code));
}

TEST_F(NullModemLines, ClosedLineFailsWritesWithTheInvalidHandleCode)
{
    a.close();
    a.close();
    EXPECT_FALSE(a.is_open());
    const std::uint8_t byte = 0;
    EXPECT_EQ(a.write(&byte, 1), -1);
    EXPECT_EQ(a.last_error(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(a.drain(), -1);
    EXPECT_EQ(a.last_error(), ERROR_INVALID_HANDLE);
}

TEST(SerialLineWin32, NamesThatDoNotOpen)
{
    const struct {
        const char* name;
        int code;
    } cases[] = {{"COM77", ERROR_FILE_NOT_FOUND}, {"", ERROR_PATH_NOT_FOUND}};
    for (const auto& c : cases) {
        SerialLine line;
        Failure failure;
        EXPECT_EQ(open_port(line, device_path_for(c.name), failure), -1) << c.name;
        EXPECT_EQ(failure.code, c.code) << c.name;
        EXPECT_FALSE(line.is_open());
        EXPECT_EQ(failure.message, format_error(text::kOpenInvalidHandle, c.code));
    }
}

TEST(SerialLineWin32, OpenFailureTextsTellTheNullHandleApart)
{
    EXPECT_EQ(port_open_failure(1450, OpenFailure::NullHandle).message,
              "[CreateFile] Error Code = 1450 \nｼﾘｱﾙｹｰﾌﾞﾙを接続していますか？\nCOMﾎﾟｰﾄは正しいですか？");
    EXPECT_EQ(port_open_failure(1450, OpenFailure::InvalidHandle).message,
              "Invalid Handle Value = 1450 \nｼﾘｱﾙｹｰﾌﾞﾙを接続していますか？\nCOMﾎﾟｰﾄは正しいですか？");
}

TEST(SerialLineWin32, FileThatIsNoSerialPortFailsConfigurationAndTakesNoTransfer)
{
    const auto path = std::filesystem::temp_directory_path() / "tovan-not-a-port.bin";
    { std::ofstream(path).flush(); }
    SerialLine line;
    Failure failure;
    ASSERT_EQ(open_port(line, path.string(), failure), 0);
    EXPECT_EQ(configure_port(line, failure), -1);
    EXPECT_NE(failure.code, 0);
    EXPECT_EQ(failure.message, format_error(text::kSetTimeoutsFailed, failure.code));
    EXPECT_TRUE(line.is_open());  // open but not configured
    const std::uint8_t frame[8] = {0x51, 0x22};
    EXPECT_EQ(line.write(frame, 8), -1);
    EXPECT_EQ(line.last_error(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(line.drain(), 0);  // nothing to wait for
    line.close();
    EXPECT_EQ(std::filesystem::file_size(path), 0U);
    std::filesystem::remove(path);
}

TEST(SerialLineWin32, EveryComNameOpensThroughTheDeviceNamespace)
{
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"COM1", "\\\\.\\COM1"}, {"COM10", "\\\\.\\COM10"}, {"COM20", "\\\\.\\COM20"},
        {"com3", "\\\\.\\com3"}, {"COM0", "COM0"},          {"COM", "COM"},
        {"COM1x", "COM1x"},      {"COM 1", "COM 1"},        {"\\\\.\\COM5", "\\\\.\\COM5"},
        {"COM01", "COM01"},      {"COM300", "\\\\.\\COM300"}, {"COM4096", "\\\\.\\COM4096"},
        {"COM4097", "COM4097"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(device_path_for(c.name), c.path) << c.name;
}

}  // namespace
}  // namespace tovan
