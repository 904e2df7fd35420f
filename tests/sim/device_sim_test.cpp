/*
 * Runs the simulated device against a host at the other end of its terminal and checks the
 * replies, the image kept and the record of each download. The usual path is to start a
 * ServingDevice, open a Host on its slave_path() and send the units of make_units() in order:
 * start frame, whole blocks, tail, with a reply to each. Tables spoil one unit, or inject a fault
 * at one, to lead the device off that path. Records and image are read only after wait() or stop()
 * has returned. The link tests use DeviceSim directly and send no download.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <functional>

#include "sim/device_sim.h"
#include "tests/sim/host.h"
#include "tests/support/file_bytes.h"
#include "tests/support/serving_device.h"

namespace tovan::sim::test {
namespace {

using tovan::test::file_bytes;
using tovan::test::ServingDevice;

// With keep_serving false the device ends after one download, completed or failed, and a test can
// collect the result with wait(). With true it goes on to the next start frame, so the test has to
// end it with stop().
SimConfig quick_config(bool keep_serving = false)
{
    SimConfig config;
    config.idle_ms = 100;
    config.keep_serving = keep_serving;
    return config;
}

std::vector<std::uint32_t> sizes_of(const std::vector<Bytes>& units)
{
    std::vector<std::uint32_t> sizes;
    for (const Bytes& u : units)
        sizes.push_back(static_cast<std::uint32_t>(u.size()));
    return sizes;
}

// Overwrites bytes 2 to 5, behind the two magic bytes, with the most significant byte first: 514
// (0x202) is stored as 00 00 02 02. The frame must already hold at least six bytes.
void set_download_length(Bytes& start, std::uint32_t d)
{
    start[2] = static_cast<std::uint8_t>(d >> 24);
    start[3] = static_cast<std::uint8_t>(d >> 16);
    start[4] = static_cast<std::uint8_t>(d >> 8);
    start[5] = static_cast<std::uint8_t>(d);
}

// ---- complete downloads ---------------------------------------------------

struct DownloadCase {
    const char* name;
    std::size_t length;
    unsigned baud;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name. Without it, a
// failure would show the struct as raw bytes, pointer included.
void PrintTo(const DownloadCase& c, std::ostream* os) { *os << c.name; }

class DeviceSimDownload : public ::testing::TestWithParam<DownloadCase> {};

TEST_P(DeviceSimDownload, AcceptsEveryUnitAndKeepsTheImage)
{
    const Bytes image = random_bytes(GetParam().length, 7);
    const std::vector<Bytes> units = make_units(image);
    SimConfig config = quick_config();
    config.baud = GetParam().baud;
    config.keep_image = true;
    ServingDevice device;
    ASSERT_EQ(device.start(config), 0);
    Host host(device->slave_path());
    ASSERT_TRUE(host.ok());

    // Sent one by one so that a failure names the unit. The ASSERTs end the test at the first
    // wrong reply, since the replies after it would no longer match their units.
    for (std::size_t i = 0; i < units.size(); ++i) {
        ASSERT_TRUE(host.send(units[i]));
        ASSERT_EQ(host.receive().bytes, kAccept) << "unit " << i;
    }
    EXPECT_EQ(device.wait(), 0);

    const auto records = device->records();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_TRUE(records[0].completed);
    EXPECT_EQ(records[0].download_length, layout_for(image.size())->download_length());
    EXPECT_EQ(records[0].unit_sizes, sizes_of(units));
    EXPECT_EQ(records[0].refusal_code, 0);
    EXPECT_EQ(device->last_image(), image);
}

// The lengths lie on and between the layout's steps of 65536-byte blocks and 512-byte sectors.
// 140000 is two blocks (131072) plus 8928 bytes, so S = 17 (8704) and P = 224. "Paced" is 1543
// bytes, with S = 3 and P = 7, and is the only case with a baud other than 0.
INSTANTIATE_TEST_SUITE_P(
    Lengths, DeviceSimDownload,
    ::testing::Values(DownloadCase{"Empty", 0, 0},                 // tail is the CRC of nothing
                      DownloadCase{"OneWholeSector", 512, 0},      // S = 1, P = 0
                      DownloadCase{"OneBlockExactly", 65536, 0},   // B = 1, 2-byte tail
                      DownloadCase{"BlockAndTail", 100000, 0},     // B = 1, S = 67, P = 160
                      DownloadCase{"TwoBlocksAndTail", 140000, 0},
                      DownloadCase{"Paced", 3 * 512 + 7, 115200}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- refusals ---------------------------------------------------------------

struct RefusalCase {
    const char* name;
    std::size_t unit;      // the unit that is refused
    std::uint16_t code;
    // Changes the units before any of them is sent. It must leave those before `unit` valid,
    // because the test needs them accepted to reach the refusal.
    std::function<void(std::vector<Bytes>&)> spoil;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class DeviceSimRefusal : public ::testing::TestWithParam<RefusalCase> {};

// The refusal comes at the spoiled unit, and the device then takes a fresh
// download from its start frame.
TEST_P(DeviceSimRefusal, RefusesTheUnitThenServesAFreshDownload)
{
    const RefusalCase& c = GetParam();
    const Bytes image = random_bytes(100000, 7);  // units: start, one block, tail
    std::vector<Bytes> units = make_units(image);
    c.spoil(units);
    SimConfig config = quick_config(true);
    config.keep_image = true;
    ServingDevice device;
    ASSERT_EQ(device.start(config), 0);
    Host host(device->slave_path());
    ASSERT_TRUE(host.ok());

    // The end index is exclusive: this sends the units before the spoiled one, and nothing at all
    // when c.unit is 0.
    ASSERT_TRUE(host.deliver(units, 0, c.unit));
    ASSERT_TRUE(host.send(units[c.unit]));
    EXPECT_EQ(host.receive().bytes, reply_frame(kStatusRefused, c.code));

    // Goes over the same open line, so bytes left from the refused unit would spoil this start
    // frame. The other length, 2000 instead of 100000, keeps remains of the first image from
    // passing for this one.
    const Bytes retry_image = random_bytes(2000, 11);
    ASSERT_TRUE(host.deliver(make_units(retry_image)));
    EXPECT_EQ(device.stop(), 0);

    const auto records = device->records();
    ASSERT_EQ(records.size(), 2U);
    EXPECT_FALSE(records[0].completed);
    EXPECT_EQ(records[0].refusal_code, c.code);
    // The refused unit is counted too: a refusal at unit 2 leaves three sizes.
    EXPECT_EQ(records[0].unit_sizes.size(), c.unit + 1);
    EXPECT_TRUE(records[1].completed);
    EXPECT_EQ(device->last_image(), retry_image);
}

// In these cases a wrong magic byte gives code 255, a download length no image has gives 15, a
// unit cut short gives 1 and a wrong CRC gives 2. The last case flips a bit in the fourth byte of
// the partial sector, which follows the tail's 67 whole sectors.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceSimRefusal,
    ::testing::Values(
        RefusalCase{"BadFirstMagicByte", 0, 255, [](auto& u) { u[0][0] = 0x50; }},
        // A valid start frame right behind a bad one must be drained with it,
        // not taken for a new download.
        RefusalCase{"BadSecondMagicByteThenStrayBytes", 0, 255,
                    [](auto& u) {
                        // Copied before the magic byte is changed, so the frame appended is a
                        // valid one. Both go out as one unit of 16 bytes, which must bring one
                        // refusal and one recorded size.
                        const Bytes good = u[0];
                        u[0][1] = 0x23;
                        u[0].insert(u[0].end(), good.begin(), good.end());
                    }},
        RefusalCase{"ZeroLength", 0, 15, [](auto& u) { set_download_length(u[0], 0); }},
        RefusalCase{"LengthNoImageHas", 0, 15, [](auto& u) { set_download_length(u[0], 514); }},
        RefusalCase{"ShortStartFrame", 0, 1, [](auto& u) { u[0].resize(5); }},
        RefusalCase{"ShortBlock", 1, 1, [](auto& u) { u[1].resize(65000); }},
        RefusalCase{"BlockCrcByte", 1, 2, [](auto& u) { u[1][kBlockWire - 1] ^= 0x01; }},
        RefusalCase{"TailPartialSectorByte", 2, 2,
                    [](auto& u) { u[2][67 * kSectorWire + 3] ^= 0x80; }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- injected faults --------------------------------------------------------

struct FaultCase {
    const char* name;
    // Index into make_units() and key into config.faults. For the 100000-byte image 0 is the start
    // frame, 1 the block and 2 the tail.
    unsigned unit;
    Fault fault;
    int status;  // run()'s result
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class DeviceSimFault : public ::testing::TestWithParam<FaultCase> {};

// Units before the fault are accepted as usual. In the cases with status 0 the host still gets a
// whole accept frame, so it goes on at c.unit + 1 and the download completes. In the others the
// run ends with 1 and the record stays uncompleted.
TEST_P(DeviceSimFault, HostSeesTheFault)
{
    const FaultCase& c = GetParam();
    const Bytes image = random_bytes(100000, 7);
    const std::vector<Bytes> units = make_units(image);
    SimConfig config = quick_config();
    config.faults[c.unit] = c.fault;
    config.keep_image = true;
    ServingDevice device;
    ASSERT_EQ(device.start(config), 0);
    Host host(device->slave_path());
    ASSERT_TRUE(host.ok());

    ASSERT_TRUE(host.deliver(units, 0, c.unit));
    ASSERT_TRUE(host.send(units[c.unit]));
    // Silence is a first byte that does not come; a split is a gap after the
    // first piece far longer than the host waits here between bytes.
    const bool silent = c.fault.kind == Fault::Kind::Silent;
    const Observed seen = host.receive(silent ? 300 : kGuardMs, 100);

    switch (c.fault.kind) {
    case Fault::Kind::Refuse:
        EXPECT_EQ(seen.bytes, reply_frame(kStatusRefused, c.fault.refusal_code));
        break;
    case Fault::Kind::Silent:
        EXPECT_TRUE(seen.bytes.empty());
        EXPECT_FALSE(seen.hung_up);
        // Tells silence from a hang-up, which also brings no bytes.
        break;
    case Fault::Kind::Garbage:
        // Has to be an ASSERT, as the next check reads the first byte.
        ASSERT_EQ(seen.bytes.size(), kFrameSize);
        EXPECT_NE(seen.bytes[0], kReplyMark);
        break;
    // The table's split is 3 bytes, then 1000 ms of pause. The 100 ms limit between bytes ends the
    // first receive with those 3, and the second receive waits out the pause and gets the rest.
    case Fault::Kind::Split: {
        const auto at = static_cast<std::ptrdiff_t>(c.fault.split_at);
        EXPECT_EQ(seen.bytes, Bytes(kAccept.begin(), kAccept.begin() + at));
        EXPECT_EQ(host.receive().bytes, Bytes(kAccept.begin() + at, kAccept.end()));
        EXPECT_TRUE(host.deliver(units, c.unit + 1));
        break;
    }
    case Fault::Kind::Twice:
    case Fault::Kind::Junk: {
        // The whole stream expected: the accept frame two times for Twice, or junk_bytes times
        // 0xA5 and then one accept frame for Junk.
        Bytes sent = c.fault.kind == Fault::Kind::Twice ? kAccept : Bytes(c.fault.junk_bytes, 0xA5);
        sent.insert(sent.end(), kAccept.begin(), kAccept.end());
        Bytes got = seen.bytes;  // a frame's worth a receive
        const Bytes rest = host.receive().bytes;
        got.insert(got.end(), rest.begin(), rest.end());
        EXPECT_EQ(got, sent);
        EXPECT_TRUE(host.deliver(units, c.unit + 1));
        break;
    }
    case Fault::Kind::HangUp:
        EXPECT_TRUE(seen.hung_up);
        EXPECT_TRUE(seen.bytes.empty());
        break;
    case Fault::Kind::Stall:  // never ends by itself: DeviceSimStall below
        ADD_FAILURE() << "not a case of this table";
        break;
    }
    // Only now, after the switch: Split, Twice and Junk first have to deliver the remaining units,
    // or the download could not complete.
    EXPECT_EQ(device.wait(), c.status);
    const auto records = device->records();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].completed, c.status == 0);
    if (c.status == 0) {
        EXPECT_EQ(device->last_image(), image);
    }
}

// The code matters to Refuse, `at` and `ms` to Split. junk_bytes is no parameter and stays at
// Fault's own default.
Fault make_fault(Fault::Kind kind, std::uint16_t code = 0, unsigned at = 4, unsigned ms = 300)
{
    Fault f;
    f.kind = kind;
    f.refusal_code = code;
    f.split_at = at;
    f.split_pause_ms = ms;
    return f;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DeviceSimFault,
    ::testing::Values(FaultCase{"RefuseBlock", 1, make_fault(Fault::Kind::Refuse, 7), 1},
                      FaultCase{"SilentTail", 2, make_fault(Fault::Kind::Silent), 1},
                      FaultCase{"GarbageStart", 0, make_fault(Fault::Kind::Garbage), 1},
                      FaultCase{"SplitBlock", 1, make_fault(Fault::Kind::Split, 0, 3, 1000), 0},
                      FaultCase{"TwiceBlock", 1, make_fault(Fault::Kind::Twice), 0},
                      FaultCase{"JunkBeforeStartAccept", 0, make_fault(Fault::Kind::Junk), 0},
                      FaultCase{"HangUpTail", 2, make_fault(Fault::Kind::HangUp), 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Bytes a non-blocking writer gets into the line before it stays full for
// `quiet_ms`; all of them when the other end keeps reading.
std::size_t bytes_the_line_takes(int fd, const Bytes& data, int quiet_ms)
{
    // With O_NONBLOCK a full line gives EAGAIN, where a blocking write() would wait for good on a
    // device that has stopped reading. The flags are put back at the end for the host's later use
    // of the descriptor.
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        // A full line is given quiet_ms to make room, counted anew each time, so a slow reader is
        // not taken for a stalled one. A timeout or any other error ends the loop with the count
        // so far.
        pollfd p{fd, POLLOUT, 0};
        if (n < 0 && errno == EAGAIN && ::poll(&p, 1, quiet_ms) > 0)
            continue;
        break;
    }
    ::fcntl(fd, F_SETFL, flags);
    return done;
}

TEST(DeviceSimStall, AcceptsTheUnitThenReadsNothingMore)
{
    const std::vector<Bytes> units = make_units(random_bytes(100000, 7));
    SimConfig config = quick_config();
    config.faults[0] = make_fault(Fault::Kind::Stall);
    ServingDevice device;
    ASSERT_EQ(device.start(config), 0);
    Host host(device->slave_path());
    ASSERT_TRUE(host.ok());

    ASSERT_TRUE(host.send(units[0]));
    EXPECT_EQ(host.receive().bytes, kAccept);
    // The next block fills the terminal's buffer and goes no further.
    EXPECT_LT(bytes_the_line_takes(host.fd(), units[1], 500), units[1].size());
    // The stall does not end by itself, even with keep_serving false, so wait() would hang here.
    // The result is 1 because no download completed.
    EXPECT_EQ(device.stop(), 1);
    const auto records = device->records();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_FALSE(records[0].completed);
}

TEST(DeviceSimFaultServing, FiresOnceSoARetryCompletes)
{
    const Bytes image = random_bytes(100000, 7);
    const std::vector<Bytes> units = make_units(image);
    SimConfig config = quick_config(true);
    config.faults[1] = make_fault(Fault::Kind::Refuse, 9);
    config.keep_image = true;
    ServingDevice device;
    ASSERT_EQ(device.start(config), 0);
    Host host(device->slave_path());
    ASSERT_TRUE(host.ok());

    ASSERT_TRUE(host.deliver(units, 0, 1));
    ASSERT_TRUE(host.send(units[1]));
    EXPECT_EQ(host.receive().bytes, reply_frame(kStatusRefused, 9));
    // The retry starts again from the start frame and passes unit 1 a second time, where the fault
    // must not fire again. stop() then gives 0 although the first attempt was refused.
    EXPECT_TRUE(host.deliver(units));
    EXPECT_EQ(device.stop(), 0);
    EXPECT_EQ(device->last_image(), image);
}

// ---- saving -----------------------------------------------------------------

TEST(DeviceSimSave, OnlyACompletedDownloadReachesTheFile)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    SimConfig config = quick_config(true);
    config.save_path = dir.path + "/image.bin";
    ServingDevice device;
    ASSERT_EQ(device.start(config), 0);
    Host host(device->slave_path());
    ASSERT_TRUE(host.ok());

    // A download that fails after its first block was stored leaves nothing.
    const Bytes image = random_bytes(140000, 7);
    std::vector<Bytes> spoiled = make_units(image);
    // 140000 bytes make a start frame, two blocks and a tail. Index 2 is the second block, so the
    // first one has already been accepted when this one is refused for its CRC.
    spoiled[2][100] ^= 0xFF;
    ASSERT_TRUE(host.deliver(spoiled, 0, 2));
    ASSERT_TRUE(host.send(spoiled[2]));
    ASSERT_EQ(host.receive().bytes, reply_frame(kStatusRefused, 2));
    EXPECT_FALSE(exists(config.save_path));
    EXPECT_FALSE(exists(config.save_path + ".part"));

    ASSERT_TRUE(host.deliver(make_units(image)));
    EXPECT_EQ(device.stop(), 0);
    EXPECT_EQ(file_bytes(config.save_path), image);
    EXPECT_FALSE(exists(config.save_path + ".part"));
    // keep_image is not set here, so a completed image is in the file and not in memory.
    EXPECT_TRUE(device->last_image().empty());
}

// The image goes where it was asked for and nowhere else: with neither a file
// nor keep_image, the device records the download and keeps none of its bytes.
struct KeepCase {
    const char* name;
    bool save;
    bool keep;
};

void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.name; }

class DeviceSimKeep : public ::testing::TestWithParam<KeepCase> {};

TEST_P(DeviceSimKeep, KeepsTheImageOnlyWhereAsked)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    SimConfig config = quick_config();
    if (GetParam().save)
        config.save_path = dir.path + "/image.bin";
    config.keep_image = GetParam().keep;
    ServingDevice device;
    ASSERT_EQ(device.start(config), 0);
    Host host(device->slave_path());
    ASSERT_TRUE(host.ok());

    const Bytes image = random_bytes(100000, 7);
    ASSERT_TRUE(host.deliver(make_units(image)));
    EXPECT_EQ(device.wait(), 0);
    const auto records = device->records();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_TRUE(records[0].completed);
    EXPECT_EQ(device->last_image(), GetParam().keep ? image : Bytes{});
    if (GetParam().save) {
        EXPECT_EQ(file_bytes(config.save_path), image);
    }
}

// Saving and keeping are independent settings, so all four combinations are run.
INSTANTIATE_TEST_SUITE_P(Targets, DeviceSimKeep,
                         ::testing::Values(KeepCase{"Neither", false, false},
                                           KeepCase{"MemoryOnly", false, true},
                                           KeepCase{"FileOnly", true, false},
                                           KeepCase{"FileAndMemory", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// An unusable save path does not keep the device from starting. It shows in the reply to the start
// frame, code 4, before the host has sent any of the image.
TEST(DeviceSimSave, UnwritableTargetRefusesTheStart)
{
    SimConfig config = quick_config();
    config.save_path = "/nonexistent-dir-for-tovan-sim/image.bin";
    ServingDevice device;
    ASSERT_EQ(device.start(config), 0);
    Host host(device->slave_path());
    ASSERT_TRUE(host.ok());

    ASSERT_TRUE(host.send(make_units(random_bytes(1000, 7))[0]));
    EXPECT_EQ(host.receive().bytes, reply_frame(kStatusRefused, 4));
    EXPECT_EQ(device.wait(), 1);
}

// ---- stop -------------------------------------------------------------------

TEST(DeviceSimStop, EndsTheWaitForAStartFrame)
{
    ServingDevice device;
    ASSERT_EQ(device.start(quick_config(true)), 0);
    // No host was opened and no start frame came, so there is no record, and the result is 1 as no
    // download completed.
    EXPECT_EQ(device.stop(), 1);
    EXPECT_TRUE(device->records().empty());
}

// A pause far longer than any test must give way to stop().
TEST(DeviceSimStop, EndsAPauseInsideAReply)
{
    SimConfig config = quick_config();
    // Two bytes of the reply, then a pause of 3,600,000 ms, which is one hour.
    config.faults[0] = make_fault(Fault::Kind::Split, 0, 2, 3'600'000);
    ServingDevice device;
    ASSERT_EQ(device.start(config), 0);
    Host host(device->slave_path());
    ASSERT_TRUE(host.ok());

    ASSERT_TRUE(host.send(make_units(random_bytes(1000, 7))[0]));
    pollfd p{host.fd(), POLLIN, 0};
    // Waits for the first piece of the reply, so that stop() falls inside the pause and not before
    // it.
    ASSERT_EQ(::poll(&p, 1, kGuardMs), 1);
    std::uint8_t first[kFrameSize];
    ASSERT_EQ(::read(host.fd(), first, sizeof first), 2);

    EXPECT_EQ(device.stop(), 1);
    const auto records = device->records();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_FALSE(records[0].completed);
    // The start frame's 8 bytes are recorded although its reply was never finished.
    EXPECT_EQ(records[0].unit_sizes, std::vector<std::uint32_t>{8});
}

// ---- link -------------------------------------------------------------------

TEST(DeviceSimLink, ReplacesAStaleLinkAndRemovesItAfterwards)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string link = dir.path + "/ttySIM";
    // The link's target does not exist, so open() meets a name that is taken but leads nowhere.
    ASSERT_EQ(::symlink("/dev/nonexistent-tty", link.c_str()), 0);
    {
        SimConfig config = quick_config();
        config.link_path = link;
        // Destroyed at the end of this block, and the link must go with it: the check after the
        // block relies on that.
        DeviceSim sim(config);
        ASSERT_EQ(sim.open(), 0);
        char target[PATH_MAX] = {};
        // readlink() writes no terminating zero. The zeroed array and the size less one make sure
        // that one follows the target.
        ASSERT_GT(::readlink(link.c_str(), target, sizeof target - 1), 0);
        EXPECT_EQ(std::string(target), sim.slave_path());
        EXPECT_TRUE(Host(link).ok());
    }
    EXPECT_FALSE(exists(link));
}

TEST(DeviceSimLink, LeavesAnOrdinaryFileAlone)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string path = dir.path + "/ttySIM";
    std::ofstream(path) << "keep";
    SimConfig config = quick_config();
    config.link_path = path;
    DeviceSim sim(config);
    const int rc = sim.open();
    // Saved at once, because the EXPECT macros may make calls that change errno.
    const int error = errno;
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(error, EEXIST);
    EXPECT_EQ(file_bytes(path), (Bytes{'k', 'e', 'e', 'p'}));
}

}  // namespace
}  // namespace tovan::sim::test
