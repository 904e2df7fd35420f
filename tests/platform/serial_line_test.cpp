// The POSIX serial line on real pseudo-terminals and files.
#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <poll.h>
#include <thread>
#include <vector>

#include "tests/support/all_byte_values.h"
#include "tests/support/pty_pair.h"
#include "platform/port_name.h"
#include "platform/resolved_port.h"
#include "platform/system_error.h"
#include "res/texts.h"
#include "transfer/error_text.h"
#include "transfer/port_setup.h"

namespace tovan {
namespace {

using test::all_byte_values;
using test::PtyPair;
using namespace std::chrono_literals;

// Reads from the master until `count` bytes came or a second passes quietly.
std::vector<std::uint8_t> drain(int fd, std::size_t count)
{
    std::vector<std::uint8_t> got;
    std::uint8_t buf[512];
    while (got.size() < count) {
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, 1000) <= 0)
            break;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        got.insert(got.end(), buf, buf + n);
    }
    return got;
}

// The descriptor this process holds on `path` (the line under test's own), to
// watch without taking bytes from it; -1 when there is none.
int descriptor_on(const std::string& path)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ignored;
        if (std::filesystem::read_symlink(entry.path(), ignored) == path)
            return std::stoi(entry.path().filename().string());
    }
    return -1;
}

// Runs `body` in a forked child; its exit status, or -1 when it did not exit.
int in_child(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// 0 when a user without privileges can open the device now, else the errno
// of the refusal. Exclusive use does not stop root, so the child gives it up,
// once it holds the device's folder: the folders above it (a chroot's top
// among them) need not be open to that user.
int open_as_normal_user(const std::string& path)
{
    if (::chmod(path.c_str(), 0666) != 0)
        return -1;
    const std::filesystem::path device(path);
    return in_child([&] {
        const int folder = ::open(device.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0 || (::geteuid() == 0 && ::setuid(65534) != 0))
            return 255;
        return ::openat(folder, device.filename().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK) >= 0 ? 0 : errno;
    });
}

// What a terminal's user sees of its line: modes, speed and modem lines (a
// pseudo-terminal has no modem lines: -1).
struct LineState {
    tcflag_t iflag = 0, oflag = 0, cflag = 0, lflag = 0;
    speed_t ispeed = 0, ospeed = 0;
    int modem = -1;
    bool operator==(const LineState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const LineState& s)
{
    return out << std::hex << "iflag " << s.iflag << " oflag " << s.oflag << " cflag " << s.cflag
               << " lflag " << s.lflag << " speed " << s.ispeed << "/" << s.ospeed << " modem "
               << s.modem;
}

// The pseudo-terminal master reads and reports the terminal's own state.
LineState line_state(int fd)
{
    termios t{};
    EXPECT_EQ(::tcgetattr(fd, &t), 0);
    LineState s{t.c_iflag, t.c_oflag, t.c_cflag, t.c_lflag, ::cfgetispeed(&t), ::cfgetospeed(&t)};
    if (::ioctl(fd, TIOCMGET, &s.modem) != 0)
        s.modem = -1;
    return s;
}

class ConfiguredLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(pty.slave.empty());
        Failure failure;
        ASSERT_EQ(open_port(line, pty.slave, failure), 0) << failure.code;
        ASSERT_EQ(configure_port(line, failure), 0) << failure.message;
    }
    PtyPair pty;
    SerialLine line;
};

TEST_F(ConfiguredLine, SettingsReadBackAndAllByteValuesPassBothWays)
{
    LineSettings settings;
    ASSERT_EQ(line.get_settings(settings), 0);
    EXPECT_EQ(settings.baud_rate, 115200U);
    EXPECT_EQ(settings.byte_size, 8);
    EXPECT_EQ(settings.parity, 0);
    EXPECT_EQ(settings.stop_bits, 0);
    EXPECT_FALSE(settings.out_cts_flow);

    const auto bytes = all_byte_values();
    ASSERT_EQ(line.write(bytes.data(), bytes.size()), 0);
    EXPECT_EQ(drain(pty.master, 256), bytes);

    ASSERT_EQ(::write(pty.master, bytes.data(), bytes.size()), 256);
    std::vector<std::uint8_t> in(256);
    std::size_t got = 0;
    ASSERT_EQ(line.read(in.data(), in.size(), got), 0);
    EXPECT_EQ(got, 256U);
    EXPECT_EQ(in, bytes);
}

TEST_F(ConfiguredLine, ReadTimeOutsEndReadsWithoutFailing)
{
    std::uint8_t frame[8] = {};
    std::size_t got = 99;
    // Silence: success with nothing.
    EXPECT_EQ(line.read(frame, 8, got), 0);
    EXPECT_EQ(got, 0U);
    // Three bytes and then quiet: success with those three.
    ASSERT_EQ(::write(pty.master, "R\x03\x00", 3), 3);
    EXPECT_EQ(line.read(frame, 8, got), 0);
    EXPECT_EQ(got, 3U);
    EXPECT_EQ(frame[0], 'R');
}

TEST_F(ConfiguredLine, PurgeDiscardsBytesWaitingBeforeTheOpen)
{
    ASSERT_EQ(::write(pty.master, "stale", 5), 5);
    // The bytes are waiting on the line before it is purged; the wait is a
    // guard against a hang, never a speed requirement.
    pollfd waiting{descriptor_on(pty.slave), POLLIN, 0};
    ASSERT_GE(waiting.fd, 0);
    ASSERT_EQ(::poll(&waiting, 1, 10000), 1) << "the bytes never reached the line";
    line.purge();
    std::uint8_t buf[8];
    std::size_t got = 0;
    EXPECT_EQ(line.read(buf, 8, got), 0);
    EXPECT_EQ(got, 0U);
}

// What a read left behind is counted, without waiting and without taking it.
TEST_F(ConfiguredLine, WaitingCountsTheBytesNotReadYet)
{
    const std::vector<std::uint8_t> sent = all_byte_values();
    ASSERT_EQ(::write(pty.master, sent.data(), 20), 20);
    std::uint8_t buf[20];
    std::size_t got = 0;
    ASSERT_EQ(line.read(buf, 8, got), 0);
    ASSERT_EQ(got, 8U);
    std::size_t waiting = 0;
    EXPECT_EQ(line.waiting(waiting), 0);
    EXPECT_EQ(waiting, 12U);
    ASSERT_EQ(line.read(buf, 12, got), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(buf, buf + got), std::vector<std::uint8_t>(sent.begin() + 8, sent.begin() + 20));
    EXPECT_EQ(line.waiting(waiting), 0);
    EXPECT_EQ(waiting, 0U);
}

TEST_F(ConfiguredLine, HangUpFailsReadsAndWritesWithTheirCode)
{
    pty.hang_up();
    std::size_t waiting = 0;
    EXPECT_EQ(line.waiting(waiting), -1);
    EXPECT_EQ(line.last_error(), EIO);
    std::uint8_t buf[8];
    std::size_t got = 0;
    EXPECT_EQ(line.read(buf, 8, got), -1);
    EXPECT_EQ(line.last_error(), EIO);
    EXPECT_EQ(line.write(buf, 8), -1);
    EXPECT_EQ(line.last_error(), EIO);
    EXPECT_EQ(line.drain(), -1);
    EXPECT_EQ(line.last_error(), EIO);
}

TEST_F(ConfiguredLine, PortHeldByAnotherProgramDoesNotOpen)
{
    const LineState held = line_state(pty.master);
    SerialLine second;
    Failure failure;
    EXPECT_EQ(open_port(second, pty.slave, failure), -1);
    EXPECT_EQ(failure.kind, ErrorKind::Held);
    EXPECT_TRUE(failure.code == EWOULDBLOCK || failure.code == EBUSY) << failure.code;
    EXPECT_FALSE(second.is_open());
    EXPECT_EQ(failure.message, format_error(text::kOpenInvalidHandle, failure.code));
    // The refused open leaves the holder's line as it was: still its
    // settings, still closed to everyone else.
    EXPECT_EQ(line_state(pty.master), held);
    EXPECT_EQ(open_as_normal_user(pty.slave), EBUSY);
}

TEST_F(ConfiguredLine, WriteThatMovesNothingFailsAfterTheStallLimit)
{
    // Nobody reads the master. The record's write time-out for this block is
    // more than a day, so only the stall limit can end the write.
    line.set_write_stall_limit(300ms);
    const std::vector<std::uint8_t> block(1 << 20, 0x55);
    EXPECT_EQ(line.write(block.data(), block.size()), -1);
    EXPECT_EQ(line.last_error(), ETIMEDOUT);
}

TEST_F(ConfiguredLine, WriteToASlowReaderThatKeepsTakingBytesCompletes)
{
    // 8 KiB every 20 ms: the write lasts several stall limits in all, but
    // never goes one without progress.
    line.set_write_stall_limit(300ms);
    const std::vector<std::uint8_t> block(512 * 1024, 0xA5);
    std::vector<std::uint8_t> received;
    std::thread reader([&] {
        while (received.size() < block.size()) {
            const auto chunk = drain(pty.master, std::min<std::size_t>(8192, block.size() - received.size()));
            if (chunk.empty())
                return;
            received.insert(received.end(), chunk.begin(), chunk.end());
            std::this_thread::sleep_for(20ms);
        }
    });
    EXPECT_EQ(line.write(block.data(), block.size()), 0) << line.last_error();
    reader.join();
    EXPECT_EQ(received.size(), block.size());
    EXPECT_TRUE(received == block);
}

TEST_F(ConfiguredLine, DrainAfterAWriteTheReaderTookSucceeds)
{
    // A pseudo-terminal hands written bytes straight to the master's side and
    // reports no queued output, so its drain has nothing to wait for.
    const std::vector<std::uint8_t> block(4096, 0x3C);
    ASSERT_EQ(line.write(block.data(), block.size()), 0);
    EXPECT_EQ(line.drain(), 0) << line.last_error();
    EXPECT_EQ(drain(pty.master, block.size()), block);
}

TEST_F(ConfiguredLine, CloseIsIdempotentAndLaterWritesFail)
{
    line.close();
    line.close();
    EXPECT_FALSE(line.is_open());
    const std::uint8_t byte = 0;
    EXPECT_EQ(line.write(&byte, 1), -1);
    EXPECT_EQ(line.last_error(), EBADF);
    EXPECT_EQ(line.drain(), -1);
    EXPECT_EQ(line.last_error(), EBADF);
}

TEST(SerialLine, EveryWayOutLeavesTheLineAsTheOpenFoundIt)
{
    const struct {
        const char* name;
        void (*leave)(std::unique_ptr<SerialLine>&);
    } ways_out[] = {
        {"close", [](std::unique_ptr<SerialLine>& line) { line->close(); }},
        {"destructor", [](std::unique_ptr<SerialLine>& line) { line.reset(); }},
    };
    for (const auto& way : ways_out) {
        // The master keeps the line in being, like a device side or a modem
        // manager that holds it open across runs.
        PtyPair pty;
        const LineState found = line_state(pty.master);
        auto line = std::make_unique<SerialLine>();
        Failure failure;
        ASSERT_EQ(open_port(*line, pty.slave, failure), 0) << way.name;
        ASSERT_EQ(configure_port(*line, failure), 0) << way.name;
        EXPECT_NE(line_state(pty.master), found) << way.name;  // raw, 115200
        EXPECT_EQ(open_as_normal_user(pty.slave), EBUSY) << way.name;
        way.leave(line);
        EXPECT_EQ(line_state(pty.master), found) << way.name;
        EXPECT_EQ(open_as_normal_user(pty.slave), 0) << way.name;
    }
}

TEST(SerialLine, OwnControllingTerminalIsRefused)
{
    for (const std::string name : {"", "/dev/tty", "tty"}) {
        PtyPair pty;
        const std::string port = name.empty() ? pty.slave : name;
        // A child in a session of its own, with the slave as its terminal.
        const int code = in_child([&] {
            const int fd = ::setsid() < 0 ? -1 : ::open(pty.slave.c_str(), O_RDWR | O_NOCTTY);
            if (fd < 0 || ::ioctl(fd, TIOCSCTTY, 0) != 0)
                return 255;
            SerialLine line;
            return line.open(resolve_port(port).path) == 0 ? 0 : line.last_error();
        });
        EXPECT_EQ(code, EDEADLK) << port;
    }
}

TEST(SerialLine, NamesThatDoNotOpen)
{
    for (const char* name : {"", "/nonexistent/ttyX"}) {
        SerialLine line;
        Failure failure;
        EXPECT_EQ(open_port(line, name, failure), -1) << name;
        EXPECT_EQ(failure.code, ENOENT) << name;
        EXPECT_FALSE(line.is_open());
        EXPECT_EQ(failure.message,
                  "Invalid Handle Value = 2 \nｼﾘｱﾙｹｰﾌﾞﾙを接続していますか？\nCOMﾎﾟｰﾄは正しいですか？");
    }
}

// /dev/ptmx opens a new pseudo-terminal's master: a terminal no device is
// on. The slave, where a device (the simulator) answers, opens.
TEST(SerialLine, PseudoTerminalMasterIsRefusedAtOpenAndItsSlaveOpens)
{
    PtyPair pty;
    const struct {
        std::string port;
        int code;
    } cases[] = {{"/dev/ptmx", ENOTTY}, {pty.slave, 0}};
    for (const auto& c : cases) {
        SerialLine line;
        Failure failure;
        EXPECT_EQ(open_port(line, c.port, failure), c.code == 0 ? 0 : -1) << c.port;
        EXPECT_EQ(failure.code, c.code) << c.port;
        EXPECT_EQ(line.is_open(), c.code == 0) << c.port;
        if (c.code != 0) {
            EXPECT_EQ(failure.kind, ErrorKind::NotSerial);
        }
    }
}

TEST(SerialLine, FileThatIsNoTerminalFailsConfigurationAndTakesNoTransfer)
{
    const auto path = std::filesystem::temp_directory_path() / "tovan-not-a-tty.bin";
    { std::ofstream(path).flush(); }
    SerialLine line;
    Failure failure;
    ASSERT_EQ(open_port(line, path.string(), failure), 0);
    EXPECT_EQ(configure_port(line, failure), -1);
    EXPECT_EQ(failure.code, ENOTTY);
    EXPECT_EQ(failure.message, "[SetCommTimeouts] Error Code = " + std::to_string(ENOTTY));
    EXPECT_TRUE(line.is_open());  // open but not configured
    const std::uint8_t frame[8] = {0x51, 0x22};
    EXPECT_EQ(line.write(frame, 8), -1);
    EXPECT_EQ(line.last_error(), ENOTTY);
    EXPECT_EQ(line.drain(), 0);  // nothing to wait for
    line.close();
    EXPECT_EQ(std::filesystem::file_size(path), 0U);
    std::filesystem::remove(path);
}

TEST(SerialLine, PortNamesMapToDevices)
{
    struct Case { const char* name; const char* path; };
    const Case cases[] = {
        {"COM1", "/dev/ttyS0"}, {"COM10", "/dev/ttyS9"}, {"com3", "/dev/ttyS2"},
        {"COM0", "COM0"}, {"COM", "COM"}, {"COM1x", "COM1x"},
        {"COM01", "COM01"}, {"COM300", "/dev/ttyS299"}, {"COM4096", "/dev/ttyS4095"}, {"COM4097", "COM4097"},
        {"null", "/dev/null"}, {"no-such-device-here", "no-such-device-here"},
        {"/dev/pts/7", "/dev/pts/7"}, {"./port", "./port"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(device_path_for(c.name), c.path) << c.name;
}

}  // namespace
}  // namespace tovan
